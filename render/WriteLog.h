#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kesta {

// A file that could not be written, and the system's reason.
struct WriteFailure {
  std::filesystem::path Path;
  std::string Reason;
  bool Picture = true;  // a frame, thumbnail, page or sprite; false for a page of text
};

// What one run wrote: every file, in the order written, and every file that
// could not be written.
struct WriteLog {
  std::vector<std::filesystem::path> Written;
  std::vector<WriteFailure> Failures;
  // Pictures (frames, thumbnails, pages, sprites) tried: written or failed.
  std::int32_t Pictures = 0;
};

}  // namespace kesta
