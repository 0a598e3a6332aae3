#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kesta {

// BLAKE2b-256 (libsodium's crypto_generichash, what `b2sum -l 256` prints),
// fed in parts.
class Blake2bDigest {
public:
  Blake2bDigest();
  void Update(std::string_view bytes);
  // The digest of everything fed, as 64 lower-case hex digits.
  std::string Hex();

private:
  alignas(64) std::array<unsigned char, 384> state_{};  // crypto_generichash_state, kept opaque here
};

// The digest of a file's bytes, read in blocks so memory stays small; nothing
// when it cannot be read whole.
std::optional<std::string> FileDigest(const std::filesystem::path& file);

}  // namespace kesta
