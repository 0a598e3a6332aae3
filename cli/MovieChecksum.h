#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kesta {

// The BLAKE2b-256 digest of the file's bytes as 64 lower-case hex digits,
// read in blocks so memory stays small; nothing when it cannot be read whole.
std::optional<std::string> ContentChecksum(const std::filesystem::path& file);

}  // namespace kesta
