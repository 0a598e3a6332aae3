#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace kesta {

// Publisher signatures of program updates: Ed25519ph (libsodium's multi-part
// crypto_sign, RFC 8032 with an empty context) over the message
//
//   "Kesta update signature 1\n"
//   "version=" <version offered> "\n"
//   "file=" <file name on the server> "\n"
//   "size=" <byte count in decimal> "\n"
//   <the file's bytes>
//
// so a signed build cannot be served under another version or file name.
// Keys and signatures travel as lower-case hexadecimal text; a .sig file holds
// the 128 digits of one signature followed by a line feed.

struct UpdateKeyPair {
  std::string public_key_hex;  // 64 digits, the build setting of the program
  std::string secret_key_hex;  // 128 digits, kept by the publisher only
};

UpdateKeyPair MakeUpdateKeyPair();

// The text that precedes the file's bytes in the signed message. Throws
// kesta::Error when the version or the name is empty or holds a line break.
std::string UpdateSignedHeader(std::string_view version, std::string_view file_name, std::size_t size);

// The .sig file's text. Throws kesta::Error for a malformed secret key or header fields.
std::string SignUpdate(std::string_view secret_key_hex, std::string_view version, std::string_view file_name,
                       std::span<const unsigned char> bytes);

// True only when signature_text (blanks and line breaks around it allowed)
// is a valid signature by public_key_hex over exactly these fields and bytes.
bool VerifyUpdate(std::string_view public_key_hex, std::string_view version, std::string_view file_name,
                  std::span<const unsigned char> bytes, std::string_view signature_text);

// True for a well-formed public key text (64 hexadecimal digits).
bool IsUpdatePublicKey(std::string_view public_key_hex);

}  // namespace kesta
