#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "core/Error.h"

namespace kesta {

// Writes a file under a temporary name in the target's folder and renames it
// over the target on Commit, so the target holds either its old content or the
// complete new one. Without a successful Commit the temporary is removed.
// Errors throw kesta::Error with the reason only; callers name the file.
class AtomicFileWriter {
public:
  explicit AtomicFileWriter(std::filesystem::path target);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  std::ostream& Stream() { return stream_; }
  void Commit();

private:
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  std::ofstream stream_;
  bool committed_ = false;
};

// The temporary file a writer has open right now, or null: a signal handler that
// ends the process at once removes it first. Safe to call from a signal handler.
const char* TemporaryInFlight();

// Writes the bytes to the stream; a failure throws kesta::Error with the system's reason.
void WriteBytes(std::ostream& out, const void* data, std::size_t size);

// The message of a file that could not be written: "Cannot write "<path>": <reason>".
std::string CannotWriteText(const std::filesystem::path& path, std::string_view reason);

// A file that could not be written. The message is CannotWriteText's; the path
// and the system's reason stay apart, so a caller can name the file where it
// ends up after its folder was moved.
class CannotWrite : public Error {
public:
  CannotWrite(std::filesystem::path path, std::string reason)
      : Error(CannotWriteText(path, reason)), path_(std::move(path)), reason_(std::move(reason)) {}
  const std::filesystem::path& Path() const { return path_; }
  const std::string& Reason() const { return reason_; }

private:
  std::filesystem::path path_;
  std::string reason_;
};

}  // namespace kesta
