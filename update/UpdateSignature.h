#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kesta {

// Publisher signatures of program updates: Ed25519 (libsodium's
// crypto_sign_detached) over the message
//
//   "Kesta update signature 2\n"
//   "version=" <version offered> "\n"
//   "file=" <file name on the server> "\n"
//   "target=" <system the program is for, e.g. linux-x86_64> "\n"
//   "size=" <byte count in decimal> "\n"
//   "sha512=" <SHA-512 of the file's bytes, 128 lower-case hex digits> "\n"
//
// so a signed build cannot be served under another version, file name or
// system, and the program's bytes are hashed as they arrive instead of being
// held in memory. Keys travel as lower-case hexadecimal text. A .sig file
// holds two lines: "target=" and the system, then the 128 digits of the
// signature; the target is repeated there so that a program for another
// system can be told apart from a forged one.

struct UpdateKeyPair {
  std::string public_key_hex;  // 64 digits, the build setting of the program
  std::string secret_key_hex;  // 128 digits, kept by the publisher only
};

UpdateKeyPair MakeUpdateKeyPair();

// What a signature binds.
struct UpdateFacts {
  std::string version;
  std::string file_name;
  std::string target;
  std::uint64_t size = 0;
  std::string sha512_hex;
};

// A version an update may carry: letters, digits, ".", "-" and "+" only, at least one.
bool IsValidUpdateVersion(std::string_view version);

// The signed message. Throws kesta::Error when the version is not valid, the
// file name is empty or holds a line break, the target is not lower-case
// letters, digits, "-" and "_", or the digest is not 128 hexadecimal digits.
std::string UpdateSignedMessage(const UpdateFacts& facts);

// The .sig file's text. Throws kesta::Error for a malformed secret key or facts.
std::string SignUpdate(std::string_view secret_key_hex, const UpdateFacts& facts);

enum class UpdateVerdict {
  Valid,        // signed by the key for exactly these facts
  NotVerified,  // no valid signature by the key over these facts
  OtherSystem,  // validly signed, but for a system other than facts.target
};

// Checks signature_text (a .sig file's text) by public_key_hex over facts,
// with the target the .sig file names, then compares that target with
// facts.target, the system of the running build.
UpdateVerdict VerifyUpdate(std::string_view public_key_hex, const UpdateFacts& facts,
                           std::string_view signature_text);

// True for a well-formed public key text (64 hexadecimal digits).
bool IsUpdatePublicKey(std::string_view public_key_hex);

}  // namespace kesta
