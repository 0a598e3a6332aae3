#include "core/AtomicFileWriter.h"

#include <cerrno>
#include <csignal>
#include <cstring>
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

// The newest writer's temporary name, kept in plain memory so that a signal
// handler can read it. Writers are used one at a time.
char in_flight_name[4096];
volatile std::sig_atomic_t in_flight = 0;

void MarkInFlight(const std::filesystem::path& temporary) {
  in_flight = 0;
  const std::string name = temporary.string();
  if (name.size() >= sizeof in_flight_name) return;
  std::memcpy(in_flight_name, name.c_str(), name.size() + 1);
  in_flight = 1;
}

}  // namespace

const char* TemporaryInFlight() { return in_flight != 0 ? in_flight_name : nullptr; }

AtomicFileWriter::AtomicFileWriter(std::filesystem::path target) : target_(std::move(target)) {
  temporary_ = TemporaryNameFor(target_);
  MarkInFlight(temporary_);
  errno = 0;
  stream_.open(temporary_, std::ios::binary | std::ios::trunc);
  if (!stream_) throw Error(SystemErrorText("cannot create the file"));
}

AtomicFileWriter::~AtomicFileWriter() {
  in_flight = 0;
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
  in_flight = 0;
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
