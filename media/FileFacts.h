#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace kesta {

// What the file system tells about a regular file that can be opened for reading.
struct FileFacts {
  std::int64_t size = 0;
  // 100-nanosecond intervals since 1 January 1601 UTC; 0 when the system does not keep it.
  std::int64_t creation_time = 0;
  std::int64_t last_access_time = 0;
  std::int64_t last_write_time = 0;
};

// Empty when the path is missing, unreadable or not a regular file.
std::optional<FileFacts> ReadFileFacts(const std::filesystem::path& path);

}  // namespace kesta
