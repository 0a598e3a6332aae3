#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

namespace kesta {

// The SHA-512 digest of an update's bytes, taken piece by piece as they
// arrive, so a program of any size is hashed without holding it in memory.
class UpdateDigest {
public:
  UpdateDigest();
  ~UpdateDigest();
  UpdateDigest(const UpdateDigest&) = delete;
  UpdateDigest& operator=(const UpdateDigest&) = delete;

  void Add(std::span<const unsigned char> bytes);
  // The digest of everything added, as 128 lower-case hexadecimal digits. Call once.
  std::string FinishHex();

private:
  struct State;
  std::unique_ptr<State> state_;
};

// The SHA-512 digest of a file's contents, read in pieces. Throws kesta::Error
// when the file cannot be read.
std::string Sha512OfFile(const std::filesystem::path& path, std::uint64_t* size = nullptr);

}  // namespace kesta
