#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "core/Error.h"

namespace kesta {

// What indexing one movie may cost: the time from its start, and the memory
// the program may hold for it above what it held before any movie began.
// Zero means no limit. A plain value: the front gives it to the job with the
// movie, and the job puts the movie's source under it.
struct MovieLimits {
  std::chrono::seconds Time{0};
  std::int64_t MemoryMiB = 0;
};

// What one movie may cost unless the front is told otherwise, on both fronts:
// a movie that takes longer or needs more memory is ended with an error and the
// batch goes on with the next. Ten minutes index a feature film many times
// over; an 8K movie needs about 1 GiB.
inline constexpr MovieLimits kDefaultMovieLimits{std::chrono::seconds(600), 2048};

// A movie went past one of its limits; the message says which.
class MovieLimitPassed : public Error {
public:
  using Error::Error;
};

// One movie under its limits, from the watch's start. Movies watched side by
// side (kesta-cli's --jobs) share the program's memory: when it passes the
// sum of their ceilings, the movie with the largest pictures is the one ended.
// Asked from the thread that reads the movie; one watch serves one movie.
class MovieWatch {
public:
  explicit MovieWatch(const MovieLimits& limits);
  ~MovieWatch();
  MovieWatch(const MovieWatch&) = delete;
  MovieWatch& operator=(const MovieWatch&) = delete;

  // True once the movie has passed a limit; cheap enough for FFmpeg's interrupt callback.
  bool Passed();
  // Throws MovieLimitPassed once the movie has passed a limit.
  void Check();
  // The number of pixels of the movie's largest picture.
  void NotePicturePixels(std::int64_t pixels);

private:
  friend struct MovieWatchRegistry;

  const MovieLimits limits_;
  const std::chrono::steady_clock::time_point deadline_;
  std::chrono::steady_clock::time_point next_memory_check_;  // the movie's own thread only
  // Under the registry's lock:
  std::int64_t picture_pixels_ = 0;
  std::string passed_;  // the message once a limit is passed
};

}  // namespace kesta
