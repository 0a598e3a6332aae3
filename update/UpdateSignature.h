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

// A version an update may carry: dot-separated decimal numbers (1.0.1.0),
// then optionally "-" and a pre-release, then optionally "+" and build data,
// each of those dot-separated identifiers of ASCII letters, digits and "-".
// A release part with a letter (1.0.0.10a) is no version: release parts
// compare as numbers only.
bool IsValidUpdateVersion(std::string_view version);
inline constexpr std::string_view kVersionRule =
    "A version is numbers with dots (1.0.1.0), optionally followed by -pre-release and +build of letters, digits, "
    "'.' and '-'";

// A file name an update may be served under: ASCII letters, digits, ".", "_"
// and "-" only, at least one, not starting with "." and without "..", so it
// names a file right below the update server's base address and nothing else.
bool IsPlainUpdateFileName(std::string_view name);
inline constexpr std::string_view kFileNameRule =
    "A file name holds only ASCII letters, digits, '.', '_' and '-', starts with no '.' and has no '..'";

// The signed message. Throws kesta::Error when the version or the file name
// is not valid, the target is not lower-case letters, digits, "-" and "_",
// or the digest is not 128 hexadecimal digits.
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
