#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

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

}  // namespace kesta
