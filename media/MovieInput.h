#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "media/FFmpegPtr.h"
#include "media/FrameSizeLimits.h"

namespace kesta {

class MovieWatch;

// The time one FFmpeg operation (opening, analysing, one grab) may take before
// it ends with an error. Returns the previous budget; tests shorten it.
std::chrono::milliseconds SetMovieOperationBudget(std::chrono::milliseconds budget);

// A movie file opened for demuxing, with its streams analysed. Only a local
// regular file is opened, only through the file protocol, and demuxers that
// would open further files or addresses named inside the movie are refused, so
// a movie cannot make Kesta reach the network or read another file. Probing is
// bounded and every operation runs against a time budget.
class MovieInput {
public:
  // Throws FFmpegError with FFmpeg's text and code when the file cannot be
  // opened, FrameSizeRefused when a stream claims pictures it cannot hold,
  // MovieLimitPassed when the movie's limits (Watch, not owned, may be null;
  // it must outlive the input) end the opening.
  MovieInput(const std::filesystem::path& file_name, MovieWatch* watch);
  ~MovieInput();
  MovieInput(const MovieInput&) = delete;
  MovieInput& operator=(const MovieInput&) = delete;

  AVFormatContext* Context() const { return format_.get(); }
  // Gives the next operation a fresh time budget; FFmpeg calls after the budget
  // is spent (or the movie's limits are passed) end with an error, and
  // TimeUp() tells callers' own loops to stop.
  void StartOperation();
  bool TimeUp() const;

  // The movie's limits; null for none.
  MovieWatch* Watch() const;

  // What FFmpeg's interrupt callback reads.
  struct Interrupt;

private:
  void Open(const std::filesystem::path& file_name);

  std::unique_ptr<Interrupt> interrupt_;
  IOContextPtr io_;
  FormatContextPtr format_;
};

}  // namespace kesta
