#include "core/AtomicFileWriter.h"

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <system_error>

#include "core/Error.h"
#include "core/SystemError.h"

namespace kesta {
namespace {

std::filesystem::path TemporaryNameFor(const std::filesystem::path& target) {
  std::random_device random;
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".%08x%08x.tmp", random(), random());
  std::filesystem::path name = target;
  name += suffix;
  return name;
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(std::filesystem::path target) : target_(std::move(target)) {
  temporary_ = TemporaryNameFor(target_);
  errno = 0;
  stream_.open(temporary_, std::ios::binary | std::ios::trunc);
  if (!stream_) throw Error(SystemErrorText("cannot create the file"));
}

AtomicFileWriter::~AtomicFileWriter() {
  if (committed_) return;
  stream_.close();
  std::error_code ignored;  // nothing more can be done about a temporary that will not go
  std::filesystem::remove(temporary_, ignored);
}

void AtomicFileWriter::Commit() {
  errno = 0;
  stream_.close();
  if (stream_.fail()) throw Error(SystemErrorText("cannot write the file"));
  std::error_code error;
  std::filesystem::rename(temporary_, target_, error);
  if (error) throw Error("cannot replace the file: " + error.message());
  committed_ = true;
}

void WriteBytes(std::ostream& out, const void* data, std::size_t size) {
  // The reason of a failed write is only known right after it: closing a
  // stream that already failed leaves errno unset.
  errno = 0;
  if (!out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size))) {
    throw Error(SystemErrorText("cannot write the file"));
  }
}

std::string CannotWriteText(const std::filesystem::path& path, std::string_view reason) {
  return "Cannot write \"" + path.string() + "\": " + std::string(reason);
}

}  // namespace kesta
