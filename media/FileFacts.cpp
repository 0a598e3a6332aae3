/*
 * Reads the size and, outside Windows, the times of a regular file, after proving it can be opened
 * for reading. The POSIX branch takes everything from one open descriptor and converts Unix times
 * to 100-nanosecond counts from 1601.
 */
#include "media/FileFacts.h"

#ifdef _WIN32
#include <fstream>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kesta {

#ifdef _WIN32

std::optional<FileFacts> ReadFileFacts(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  // Opened only to prove the file is readable; nothing is read from it.
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  FileFacts facts;
  facts.size = static_cast<std::int64_t>(std::filesystem::file_size(path, error));
  return facts;
}

#else

namespace {

constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;

// Adds the seconds between the two epochs before scaling, then the nanoseconds in hundreds: 1
// second and 500 nanoseconds give 116444736010000005.
std::int64_t WindowsFileTime(std::int64_t seconds, std::int64_t nanoseconds) {
  return (seconds + kSecondsFrom1601To1970) * 10000000 + nanoseconds / 100;
}

// Closes the descriptor on every return path. Copying is deleted because two owners would close
// the same number twice.
class FileDescriptor {
public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return fd_; }

private:
  int fd_;
};

}  // namespace

std::optional<FileFacts> ReadFileFacts(const std::filesystem::path& path) {
  // Non-blocking, so a named pipe without a writer cannot hold the caller.
  const FileDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.Get() < 0) return std::nullopt;
  struct stat status {};
  // Asking the descriptor rather than the path keeps the answer about the file that was opened,
  // even if the path is replaced meanwhile.
  if (fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  FileFacts facts;
  facts.size = static_cast<std::int64_t>(status.st_size);
  facts.last_access_time = WindowsFileTime(status.st_atim.tv_sec, status.st_atim.tv_nsec);
  facts.last_write_time = WindowsFileTime(status.st_mtim.tv_sec, status.st_mtim.tv_nsec);
#ifdef STATX_BTIME
  struct statx extended {};
  // The returned mask tells whether the file system supplied a birth time; without it
  // creation_time stays 0.
  if (statx(file.Get(), "", AT_EMPTY_PATH, STATX_BTIME, &extended) == 0 && (extended.stx_mask & STATX_BTIME) != 0) {
    facts.creation_time = WindowsFileTime(extended.stx_btime.tv_sec, extended.stx_btime.tv_nsec);
  }
#endif
  return facts;
}

#endif

}  // namespace kesta
