/*
 * Finds out whether a file is readable by opening it, after ruling out missing paths and
 * directories.
 */
#include "app/ReadableFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

namespace kesta {
namespace fs = std::filesystem;

QString UnreadableFileMessage(const QString& file) {
  const fs::path path = fs::path(file.toStdString());
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (error || !fs::exists(status)) {
    // A missing file can be reported through the status alone, so the error is filled in for the
    // message.
    if (!error) error = std::make_error_code(std::errc::no_such_file_or_directory);
  } else if (fs::is_directory(status)) {
    // Checked before opening, because on Linux fopen can succeed on a directory in read mode.
    error = std::make_error_code(std::errc::is_a_directory);
  } else {
    errno = 0;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> opened(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (opened) return {};
    error = std::error_code(errno, std::generic_category());
  }
  return file + QStringLiteral(": ") + QString::fromStdString(error.message());
}

}  // namespace kesta
