#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "core/Error.h"

namespace kesta {

// What indexing one movie may cost: the time from its start, and the memory
// the program may hold for it above what it held before any movie began.
// Zero means no limit.
struct MovieLimits {
  std::chrono::seconds Time{0};
  std::int64_t MemoryMiB = 0;
};

// What one movie may cost by default: a movie that takes longer or needs more
// memory is ended with an error and the batch goes on with the next. Ten
// minutes index a feature film many times over; an 8K movie needs about 1 GiB.
inline constexpr MovieLimits kDefaultMovieLimits{std::chrono::seconds(600), 2048};

// A movie went past one of its limits; the message says which.
class MovieLimitPassed : public Error {
public:
  using Error::Error;
};

struct MovieWatch;

// Puts the movies the current thread reads under Limits while the scope
// lives. Movies indexed side by side on other threads hold scopes of their
// own; when the program's memory passes the sum of their ceilings, the movie
// with the largest pictures is the one ended.
class MovieLimitsScope {
public:
  explicit MovieLimitsScope(const MovieLimits& limits);
  ~MovieLimitsScope();
  MovieLimitsScope(const MovieLimitsScope&) = delete;
  MovieLimitsScope& operator=(const MovieLimitsScope&) = delete;

private:
  std::unique_ptr<MovieWatch> watch_;
};

// True once the current thread's movie has passed a limit; cheap enough for
// FFmpeg's interrupt callback. False without a scope.
bool MovieLimitsPassed();
// Throws MovieLimitPassed once the current thread's movie has passed a limit.
void CheckMovieLimits();
// Tells the current thread's scope how many pixels the movie's largest picture has.
void NoteMoviePicturePixels(std::int64_t pixels);

}  // namespace kesta
