/*
 * Signs updates and checks their signatures with libsodium's detached signatures. What is signed
 * is a short text that UpdateSignedMessage composes from an update's facts; SignUpdate and
 * VerifyUpdate both build it there, since a single differing byte makes the check fail. The
 * signature file names its target in plain text beside the signature, which lets VerifyUpdate
 * rebuild the text and tell an update for another system from one that does not verify.
 */
#include "update/UpdateSignature.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <optional>

#include "core/Error.h"

namespace kesta {
namespace {

void InitSodium() {
  // sodium_init() returns 1 when it has already run, so calling this before each operation is
  // fine; only a negative result is a failure.
  if (sodium_init() < 0) {
    throw Error("The signature library could not be initialised");
  }
}

std::string Hex(const unsigned char* data, std::size_t size) {
  // sodium_bin2hex also writes a final zero byte, which needs room and is then dropped: 32 bytes
  // take a buffer of 65 and leave 64 digits.
  std::string text(size * 2 + 1, '\0');
  sodium_bin2hex(text.data(), text.size(), data, size);
  text.pop_back();
  return text;
}

std::string_view TrimLineSpace(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Exactly N bytes from hexadecimal text with optional blanks and line breaks around it.
template <std::size_t N>
std::optional<std::array<unsigned char, N>> FromHex(std::string_view text) {
  text = TrimLineSpace(text);
  if (text.size() != N * 2) {
    return std::nullopt;
  }
  std::array<unsigned char, N> bytes{};
  std::size_t length = 0;
  const char* end = nullptr;
  // sodium_hex2bin stops at the first character that is no hexadecimal digit and reports where
  // through end. Comparing end and the length refuses text that is right in size but not in
  // content.
  if (sodium_hex2bin(bytes.data(), N, text.data(), text.size(), nullptr, &length, &end) != 0 || length != N ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  return bytes;
}

bool AllOf(std::string_view text, bool (*allowed)(char)) {
  // std::all_of is true for an empty range, so empty text is refused separately.
  return !text.empty() && std::all_of(text.begin(), text.end(), allowed);
}

bool IsAsciiLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool IsTargetCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'; }

bool IsLowerHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsIdentifierCharacter(char c) { return IsAsciiLetterOrDigit(c) || c == '-'; }

bool IsFileNameCharacter(char c) { return IsAsciiLetterOrDigit(c) || c == '.' || c == '_' || c == '-'; }

// Dot-separated parts, none empty, each of allowed characters only.
bool IsDottedList(std::string_view text, bool (*allowed)(char)) {
  // Each round checks the part before the next dot, or the rest when no dot is left. "1..2" fails
  // on its empty middle part and "1." on the empty part after the dot.
  while (true) {
    const auto dot = text.find('.');
    if (!AllOf(text.substr(0, dot), allowed)) {
      return false;
    }
    if (dot == std::string_view::npos) {
      return true;
    }
    text.remove_prefix(dot + 1);
  }
}

constexpr std::string_view kTargetPrefix = "target=";

struct SignatureFile {
  std::string target;
  std::array<unsigned char, crypto_sign_BYTES> signature;
};

// The two lines of a .sig file; nothing else may stand in it.
std::optional<SignatureFile> ReadSignatureFile(std::string_view text) {
  text = TrimLineSpace(text);
  const auto line_end = text.find('\n');
  if (line_end == std::string_view::npos) {
    return std::nullopt;
  }
  // Trimming also drops the carriage return of a CR LF line end.
  std::string_view target_line = TrimLineSpace(text.substr(0, line_end));
  if (!target_line.starts_with(kTargetPrefix)) {
    return std::nullopt;
  }
  target_line.remove_prefix(kTargetPrefix.size());
  // Everything after the first line must be the signature: a third line would leave a line break
  // among the digits, which FromHex refuses.
  auto signature = FromHex<crypto_sign_BYTES>(text.substr(line_end + 1));
  if (!AllOf(target_line, IsTargetCharacter) || !signature) {
    return std::nullopt;
  }
  return SignatureFile{std::string(target_line), *signature};
}

}  // namespace

UpdateKeyPair MakeUpdateKeyPair() {
  InitSodium();
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> public_key{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret_key{};
  crypto_sign_keypair(public_key.data(), secret_key.data());
  UpdateKeyPair pair{Hex(public_key.data(), public_key.size()), Hex(secret_key.data(), secret_key.size())};
  // sodium_memzero is used because a compiler may drop a plain memset on memory that is not read
  // again. The caller now holds the key as text in the returned pair.
  sodium_memzero(secret_key.data(), secret_key.size());
  return pair;
}

bool IsValidUpdateVersion(std::string_view version) {
  // The "+" part is cut off first because it may itself hold a "-". "1.4.0-beta.2+b-7" splits into
  // "b-7", "beta.2" and "1.4.0"; looking for the dash first would cut "1.0+b-7" inside its last
  // part. The number of numeric parts is not fixed.
  const auto plus = version.find('+');
  if (plus != std::string_view::npos && !IsDottedList(version.substr(plus + 1), IsIdentifierCharacter)) {
    return false;
  }
  const std::string_view ordered = version.substr(0, plus);
  const auto dash = ordered.find('-');
  if (dash != std::string_view::npos && !IsDottedList(ordered.substr(dash + 1), IsIdentifierCharacter)) {
    return false;
  }
  return IsDottedList(ordered.substr(0, dash), IsDigit);
}

bool IsPlainUpdateFileName(std::string_view name) {
  // Slashes and blanks are already outside the allowed characters; the other two tests refuse
  // hidden names and "..", so "kesta-1.2.exe" passes while ".kesta" and "a..b" do not.
  return AllOf(name, IsFileNameCharacter) && !name.starts_with('.') && name.find("..") == std::string_view::npos;
}

// The checks keep line breaks out of the text fields, so no value can pose as another line and a
// message has one reading. Any change to the wording, order or line ends makes existing signatures
// fail.
std::string UpdateSignedMessage(const UpdateFacts& facts) {
  if (!IsValidUpdateVersion(facts.version)) {
    throw Error(std::string(kVersionRule) + ": \"" + facts.version + "\"");
  }
  if (!IsPlainUpdateFileName(facts.file_name)) {
    throw Error(std::string(kFileNameRule) + ": \"" + facts.file_name + "\"");
  }
  if (!AllOf(facts.target, IsTargetCharacter)) {
    throw Error("An update's target may hold only lower-case letters, digits, '-' and '_': \"" + facts.target +
                "\"");
  }
  if (facts.sha512_hex.size() != 128 || !AllOf(facts.sha512_hex, IsLowerHexDigit)) {
    throw Error("An update's digest must be 128 lower-case hexadecimal digits");
  }
  return "Kesta update signature 2\nversion=" + facts.version + "\nfile=" + facts.file_name +
         "\ntarget=" + facts.target + "\nsize=" + std::to_string(facts.size) + "\nsha512=" + facts.sha512_hex + "\n";
}

std::string SignUpdate(std::string_view secret_key_hex, const UpdateFacts& facts) {
  InitSodium();
  auto secret_key = FromHex<crypto_sign_SECRETKEYBYTES>(secret_key_hex);
  if (!secret_key) {
    throw Error("The secret key is not " + std::to_string(crypto_sign_SECRETKEYBYTES * 2) + " hexadecimal digits");
  }
  const std::string message = UpdateSignedMessage(facts);
  std::array<unsigned char, crypto_sign_BYTES> signature{};
  crypto_sign_detached(signature.data(), nullptr, reinterpret_cast<const unsigned char*>(message.data()),
                       message.size(), secret_key->data());
  sodium_memzero(secret_key->data(), secret_key->size());
  // The two-line form that ReadSignatureFile expects: the target, then the signature in
  // hexadecimal.
  return std::string(kTargetPrefix) + facts.target + "\n" + Hex(signature.data(), signature.size()) + "\n";
}

UpdateVerdict VerifyUpdate(std::string_view public_key_hex, const UpdateFacts& facts,
                           std::string_view signature_text) {
  InitSodium();
  const auto public_key = FromHex<crypto_sign_PUBLICKEYBYTES>(public_key_hex);
  const auto file = ReadSignatureFile(signature_text);
  if (!public_key || !file) {
    return UpdateVerdict::NotVerified;
  }
  UpdateFacts signed_facts = facts;
  // The target comes from the signature file and the other facts from the caller. It counts for
  // nothing until the signature over the rebuilt message has been verified.
  signed_facts.target = file->target;
  std::string message;
  try {
    message = UpdateSignedMessage(signed_facts);
  } catch (const Error&) {
    return UpdateVerdict::NotVerified;  // facts that cannot have been signed
  }
  if (crypto_sign_verify_detached(file->signature.data(), reinterpret_cast<const unsigned char*>(message.data()),
                                  message.size(), public_key->data()) != 0) {
    return UpdateVerdict::NotVerified;
  }
  // Reached only with a good signature. If the file says target=a and the caller expects b, the
  // update is genuine but made for another system.
  return file->target == facts.target ? UpdateVerdict::Valid : UpdateVerdict::OtherSystem;
}

bool IsUpdatePublicKey(std::string_view public_key_hex) {
  // Checks the form alone, the right number of hexadecimal digits, not whether a matching secret
  // key exists.
  return FromHex<crypto_sign_PUBLICKEYBYTES>(public_key_hex).has_value();
}

}  // namespace kesta
