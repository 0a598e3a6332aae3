// kesta-sign-update: makes the publisher's key pair and signs program updates.
//
//   kesta-sign-update keygen SECRET_KEY_FILE
//   kesta-sign-update sign [--target TARGET] SECRET_KEY_FILE VERSION FILE [NAME]

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/Error.h"
#include "update/BuildTarget.h"
#include "update/UpdateDigest.h"
#include "update/UpdateSignature.h"

namespace {

// Built when the program starts, because the target and the two rules are joined into it. It goes
// to standard error when the words fit neither command.
const std::string kUsage =
    "usage:\n"
    "  kesta-sign-update keygen SECRET_KEY_FILE\n"
    "      writes a new secret key (readable by its owner only; it must not exist yet)\n"
    "      and prints the public key for -DKESTA_UPDATE_PUBLIC_KEY=...\n"
    "  kesta-sign-update sign [--target TARGET] SECRET_KEY_FILE VERSION FILE [NAME]\n"
    "      writes FILE.sig for the program FILE offered as VERSION under the\n"
    "      server file name NAME (default: FILE's own name) for the system\n"
    "      TARGET (default: this tool's own, " + std::string(kesta::RunningBuildTarget()) + "),\n"
    "      and prints the FILE, SIZE and SHA512 lines of lastversion.txt for it\n"
    "      " + std::string(kesta::kVersionRule) + ".\n"
    "      " + std::string(kesta::kFileNameRule) + ".\n";

// Binary mode returns the bytes as stored, so SignUpdate gets the key text with the line end
// Keygen wrote after it. An empty file gives an empty string.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw kesta::Error("Cannot read " + path.string());
  }
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing flushes the buffer, so a write that fails only then still shows in the stream state. A
  // failed open sets the same state, and the one test below covers both.
  out.close();
  if (!out) {
    throw kesta::Error("Cannot write " + path.string());
  }
}

int Keygen(const std::filesystem::path& secret_file) {
  // WriteFile truncates what it finds, so without this test a second run would destroy the
  // existing key.
  if (std::filesystem::exists(secret_file)) {
    throw kesta::Error(secret_file.string() + " exists already; a key is never overwritten");
  }
  // Made before the file is touched: an exception here leaves no empty file behind, which the test
  // above would refuse on the next run.
  const kesta::UpdateKeyPair pair = kesta::MakeUpdateKeyPair();
  // The file is made private before the key is written into it.
  WriteFile(secret_file, "");
  // Replaces the whole mode, dropping group and other access. The second WriteFile truncates this
  // same file instead of making a new one, so the mode still holds when the key goes in.
  std::filesystem::permissions(secret_file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  WriteFile(secret_file, pair.secret_key_hex + "\n");
  std::cout << pair.public_key_hex << "\n";
  return 0;
}

// The words of a sign command. An empty name means that Sign takes the file's own.
struct SignRequest {
  std::string target{kesta::RunningBuildTarget()};
  std::filesystem::path secret_file;
  std::string version;
  std::filesystem::path file;
  std::string name;
};

// Checks the version and the name before it reads any file, and writes the signature file only
// once SignUpdate has returned. The request is a copy because an empty name is filled in here.
int Sign(SignRequest request) {
  if (!kesta::IsValidUpdateVersion(request.version)) {
    throw kesta::Error("the version \"" + request.version + "\" is not valid. " + std::string(kesta::kVersionRule));
  }
  if (request.name.empty()) {
    request.name = request.file.filename().string();
  }
  if (!kesta::IsPlainUpdateFileName(request.name)) {
    throw kesta::Error("the name \"" + request.name + "\" is not valid. " + std::string(kesta::kFileNameRule));
  }
  // The size and digest are placeholders until the next statement fills them from the file; both
  // must be in place before SignUpdate takes the facts.
  kesta::UpdateFacts facts{request.version, request.name, request.target, 0, {}};
  facts.sha512_hex = kesta::Sha512OfFile(request.file, &facts.size);
  const std::string signature = kesta::SignUpdate(ReadFile(request.secret_file), facts);
  std::filesystem::path signature_file = request.file;
  // Appends to the name and keeps its extension: kesta.exe gives kesta.exe.sig.
  signature_file += ".sig";
  WriteFile(signature_file, signature);
  std::cout << "signed " << facts.file_name << " version " << facts.version << " for " << facts.target << " ("
            << facts.size << " bytes): " << signature_file.string() << "\n";
  // The signed size and digest in the version file let the program check a
  // release before it downloads it, and take no byte beyond its size.
  const std::string key_suffix = "." + facts.target;
  // The target is part of each key, as in FILE.linux-x86_64=kesta, so the lines of several systems
  // can stand in one version file.
  std::cout << "lines for lastversion.txt:\n"
            << "FILE" << key_suffix << "=" << facts.file_name << "\n"
            << "SIZE" << key_suffix << "=" << facts.size << "\n"
            << "SHA512" << key_suffix << "=" << facts.sha512_hex << "\n";
  return 0;
}

// "sign [--target TARGET] SECRET_KEY_FILE VERSION FILE [NAME]"; nothing when the words do not fit.
std::optional<SignRequest> ParseSign(std::vector<std::string> words) {
  SignRequest request;
  // The option counts only in front of the other words. A lone "--target" is left in place and
  // fails the count below.
  if (words.size() >= 2 && words[0] == "--target") {
    request.target = words[1];
    words.erase(words.begin(), words.begin() + 2);
  }
  if (words.size() != 3 && words.size() != 4) {
    return std::nullopt;
  }
  request.secret_file = words[0];
  request.version = words[1];
  request.file = words[2];
  request.name = words.size() == 4 ? words[3] : std::string();
  return request;
}

}  // namespace

int main(int argc, char** argv) {
  // Leaves out the program's own name, so args[0] is the command.
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() == 2 && args[0] == "keygen") {
      return Keygen(args[1]);
    }
    if (!args.empty() && args[0] == "sign") {
      // Passes on the words after "sign". When they do not fit, control falls through to the usage
      // text and exit code 2; exceptions end in exit code 1.
      if (auto request = ParseSign({args.begin() + 1, args.end()})) {
        return Sign(*request);
      }
    }
    std::cerr << kUsage;
    return 2;
  } catch (const std::exception& error) {
    std::cerr << "kesta-sign-update: " << error.what() << "\n";
    return 1;
  }
}
