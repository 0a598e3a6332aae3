// kesta-sign-update: makes the publisher's key pair and signs program updates.
//
//   kesta-sign-update keygen SECRET_KEY_FILE
//   kesta-sign-update sign SECRET_KEY_FILE VERSION FILE [NAME]

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "core/Error.h"
#include "update/UpdateSignature.h"

namespace {

constexpr const char* kUsage =
    "usage:\n"
    "  kesta-sign-update keygen SECRET_KEY_FILE\n"
    "      writes a new secret key (readable by its owner only; it must not exist yet)\n"
    "      and prints the public key for -DKESTA_UPDATE_PUBLIC_KEY=...\n"
    "  kesta-sign-update sign SECRET_KEY_FILE VERSION FILE [NAME]\n"
    "      writes FILE.sig for the program FILE offered as VERSION under the\n"
    "      server file name NAME (default: FILE's own name)\n";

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
  out.close();
  if (!out) {
    throw kesta::Error("Cannot write " + path.string());
  }
}

int Keygen(const std::filesystem::path& secret_file) {
  if (std::filesystem::exists(secret_file)) {
    throw kesta::Error(secret_file.string() + " exists already; a key is never overwritten");
  }
  const kesta::UpdateKeyPair pair = kesta::MakeUpdateKeyPair();
  // The file is made private before the key is written into it.
  WriteFile(secret_file, "");
  std::filesystem::permissions(secret_file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  WriteFile(secret_file, pair.secret_key_hex + "\n");
  std::cout << pair.public_key_hex << "\n";
  return 0;
}

int Sign(const std::filesystem::path& secret_file, const std::string& version, const std::filesystem::path& file,
         std::string name) {
  if (name.empty()) {
    name = file.filename().string();
  }
  const std::string bytes = ReadFile(file);
  const std::string signature =
      kesta::SignUpdate(ReadFile(secret_file), version, name,
                        std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
  std::filesystem::path signature_file = file;
  signature_file += ".sig";
  WriteFile(signature_file, signature);
  std::cout << "signed " << name << " version " << version << " (" << bytes.size() << " bytes): "
            << signature_file.string() << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() == 2 && args[0] == "keygen") {
      return Keygen(args[1]);
    }
    if ((args.size() == 4 || args.size() == 5) && args[0] == "sign") {
      return Sign(args[1], args[2], args[3], args.size() == 5 ? args[4] : std::string());
    }
    std::cerr << kUsage;
    return 2;
  } catch (const std::exception& error) {
    std::cerr << "kesta-sign-update: " << error.what() << "\n";
    return 1;
  }
}
