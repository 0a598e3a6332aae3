/*
 * Hashes a file's content piece by piece with libsodium and returns the digest as text, or nothing
 * if the library, the opening or the reading fails.
 */
#include "cli/MovieChecksum.h"

#include <sodium.h>

#include <array>
#include <fstream>
#include <vector>

namespace kesta {

std::optional<std::string> ContentChecksum(const std::filesystem::path& file) {
  if (sodium_init() < 0) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  crypto_generichash_state state;
  std::array<unsigned char, 32> digest{};
  crypto_generichash_init(&state, nullptr, 0, digest.size());
  std::vector<char> block(1 << 20);
  while (in) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    // The last, short read ends the loop, but its bytes still count through gcount().
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(block.data()),
                              static_cast<unsigned long long>(in.gcount()));
  }
  if (in.bad()) return std::nullopt;
  crypto_generichash_final(&state, digest.data(), digest.size());
  // sodium_bin2hex also writes a terminating zero, so 32 bytes need 65 characters before pop_back.
  std::string hex(digest.size() * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
  hex.pop_back();
  return hex;
}

}  // namespace kesta
