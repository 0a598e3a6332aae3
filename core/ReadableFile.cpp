#include "core/ReadableFile.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

namespace kesta {
namespace fs = std::filesystem;

std::string UnreadableReason(const fs::path& file) {
  std::error_code error;
  const fs::file_status status = fs::status(file, error);
  if (error || !fs::exists(status)) {
    if (!error) error = std::make_error_code(std::errc::no_such_file_or_directory);
  } else if (fs::is_directory(status)) {
    error = std::make_error_code(std::errc::is_a_directory);
  } else if (!fs::is_regular_file(status)) {
    // A pipe or a device would block or never end; opening one is not tried.
    return "Not a regular file";
  } else {
    errno = 0;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> opened(std::fopen(file.c_str(), "rb"), &std::fclose);
    if (opened) return {};
    error = std::error_code(errno, std::generic_category());
  }
  return error.message();
}

}  // namespace kesta
