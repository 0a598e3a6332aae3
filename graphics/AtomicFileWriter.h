#pragma once

#include <filesystem>
#include <fstream>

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

}  // namespace kesta
