#include "update/UpdateSignature.h"

#include <sodium.h>

#include <array>
#include <optional>

#include "core/Error.h"

namespace kesta {
namespace {

void InitSodium() {
  if (sodium_init() < 0) {
    throw Error("The signature library could not be initialised");
  }
}

std::string Hex(const unsigned char* data, std::size_t size) {
  std::string text(size * 2 + 1, '\0');
  sodium_bin2hex(text.data(), text.size(), data, size);
  text.pop_back();
  return text;
}

// Exactly N bytes from hexadecimal text with optional blanks and line breaks around it.
template <std::size_t N>
std::optional<std::array<unsigned char, N>> FromHex(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) {
    return std::nullopt;
  }
  text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
  if (text.size() != N * 2) {
    return std::nullopt;
  }
  std::array<unsigned char, N> bytes{};
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_hex2bin(bytes.data(), N, text.data(), text.size(), nullptr, &length, &end) != 0 || length != N ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  return bytes;
}

crypto_sign_state StartMessage(std::string_view version, std::string_view file_name,
                               std::span<const unsigned char> bytes) {
  const std::string header = UpdateSignedHeader(version, file_name, bytes.size());
  crypto_sign_state state;
  crypto_sign_init(&state);
  crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(header.data()), header.size());
  crypto_sign_update(&state, bytes.data(), bytes.size());
  return state;
}

}  // namespace

UpdateKeyPair MakeUpdateKeyPair() {
  InitSodium();
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> public_key{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret_key{};
  crypto_sign_keypair(public_key.data(), secret_key.data());
  UpdateKeyPair pair{Hex(public_key.data(), public_key.size()), Hex(secret_key.data(), secret_key.size())};
  sodium_memzero(secret_key.data(), secret_key.size());
  return pair;
}

std::string UpdateSignedHeader(std::string_view version, std::string_view file_name, std::size_t size) {
  for (const std::string_view field : {version, file_name}) {
    if (field.empty() || field.find_first_of("\r\n") != std::string_view::npos) {
      throw Error("An update's version and file name must be one line of text each");
    }
  }
  return "Kesta update signature 1\nversion=" + std::string(version) + "\nfile=" + std::string(file_name) +
         "\nsize=" + std::to_string(size) + "\n";
}

std::string SignUpdate(std::string_view secret_key_hex, std::string_view version, std::string_view file_name,
                       std::span<const unsigned char> bytes) {
  InitSodium();
  auto secret_key = FromHex<crypto_sign_SECRETKEYBYTES>(secret_key_hex);
  if (!secret_key) {
    throw Error("The secret key is not " + std::to_string(crypto_sign_SECRETKEYBYTES * 2) + " hexadecimal digits");
  }
  crypto_sign_state state = StartMessage(version, file_name, bytes);
  std::array<unsigned char, crypto_sign_BYTES> signature{};
  crypto_sign_final_create(&state, signature.data(), nullptr, secret_key->data());
  sodium_memzero(secret_key->data(), secret_key->size());
  return Hex(signature.data(), signature.size()) + "\n";
}

bool VerifyUpdate(std::string_view public_key_hex, std::string_view version, std::string_view file_name,
                  std::span<const unsigned char> bytes, std::string_view signature_text) {
  InitSodium();
  const auto public_key = FromHex<crypto_sign_PUBLICKEYBYTES>(public_key_hex);
  auto signature = FromHex<crypto_sign_BYTES>(signature_text);
  if (!public_key || !signature) {
    return false;
  }
  try {
    crypto_sign_state state = StartMessage(version, file_name, bytes);
    return crypto_sign_final_verify(&state, signature->data(), public_key->data()) == 0;
  } catch (const Error&) {
    return false;  // a version or name that cannot have been signed
  }
}

bool IsUpdatePublicKey(std::string_view public_key_hex) {
  return FromHex<crypto_sign_PUBLICKEYBYTES>(public_key_hex).has_value();
}

}  // namespace kesta
