/*
 * Computes SHA-512 with libsodium, whose state type stays out of the header. Bytes go from the
 * constructor's fresh state through any number of Add calls to FinishHex; Sha512OfFile drives the
 * same sequence over a file.
 */
#include "update/UpdateDigest.h"

#include <sodium.h>

#include <array>
#include <fstream>

#include "core/Error.h"

namespace kesta {

struct UpdateDigest::State {
  crypto_hash_sha512_state sha512;
};

UpdateDigest::UpdateDigest() : state_(std::make_unique<State>()) {
  if (sodium_init() < 0) {
    throw Error("The signature library could not be initialised");
  }
  crypto_hash_sha512_init(&state_->sha512);
}

UpdateDigest::~UpdateDigest() = default;

void UpdateDigest::Add(std::span<const unsigned char> bytes) {
  crypto_hash_sha512_update(&state_->sha512, bytes.data(), bytes.size());
}

std::string UpdateDigest::FinishHex() {
  std::array<unsigned char, crypto_hash_sha512_BYTES> digest{};
  crypto_hash_sha512_final(&state_->sha512, digest.data());
  // 64 bytes give 128 digits, plus one place for the null that sodium_bin2hex writes and
  // pop_back() drops.
  std::string text(digest.size() * 2 + 1, '\0');
  sodium_bin2hex(text.data(), text.size(), digest.data(), digest.size());
  text.pop_back();
  return text;
}

std::string Sha512OfFile(const std::filesystem::path& path, std::uint64_t* size) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw Error("Cannot read " + path.string());
  }
  UpdateDigest digest;
  std::array<char, 64 * 1024> buffer{};
  std::uint64_t total = 0;
  // A 100,000-byte file takes reads of 65,536 and 34,464 bytes; the short one ends the loop, but
  // only after its bytes were added.
  while (in) {
    in.read(buffer.data(), buffer.size());
    const auto count = static_cast<std::size_t>(in.gcount());
    digest.Add({reinterpret_cast<const unsigned char*>(buffer.data()), count});
    total += count;
  }
  if (in.bad()) {
    throw Error("Cannot read " + path.string());
  }
  if (size != nullptr) {
    *size = total;
  }
  return digest.FinishHex();
}

}  // namespace kesta
