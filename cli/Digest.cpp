/*
 * Computes a BLAKE2b-256 digest in steps: the constructor starts the libsodium state, Update feeds
 * it and Hex finishes it, so Hex comes last and once. FileDigest runs a file through these same
 * steps.
 */
#include "cli/Digest.h"

#include <sodium.h>

#include <fstream>
#include <stdexcept>
#include <vector>

namespace kesta {
namespace {

constexpr std::size_t kDigestBytes = 32;

crypto_generichash_state& State(std::array<unsigned char, 384>& bytes) {
  // Breaks the build if libsodium's state outgrows the buffer the header reserves.
  static_assert(sizeof(crypto_generichash_state) <= 384, "the state fits");
  return *reinterpret_cast<crypto_generichash_state*>(bytes.data());
}

}  // namespace

Blake2bDigest::Blake2bDigest() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
  crypto_generichash_init(&State(state_), nullptr, 0, kDigestBytes);
}

void Blake2bDigest::Update(std::string_view bytes) {
  crypto_generichash_update(&State(state_), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::string Blake2bDigest::Hex() {
  std::array<unsigned char, kDigestBytes> digest{};
  crypto_generichash_final(&State(state_), digest.data(), digest.size());
  // sodium_bin2hex also writes a NUL: 32 bytes need 65 characters, and pop_back leaves 64.
  std::string hex(digest.size() * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
  hex.pop_back();
  return hex;
}

std::optional<std::string> FileDigest(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  Blake2bDigest digest;
  std::vector<char> block(1 << 20);
  while (in) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    // The last read usually falls short and fails the stream, yet its gcount bytes still count.
    digest.Update(std::string_view(block.data(), static_cast<std::size_t>(in.gcount())));
  }
  // End of file sets only eof and fail; bad means a read error.
  if (in.bad()) return std::nullopt;
  return digest.Hex();
}

}  // namespace kesta
