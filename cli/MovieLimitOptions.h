#pragma once

#include "media/MovieLimits.h"

namespace CLI {
class App;
}

namespace kesta {

// What one movie may cost by default: a movie that takes longer or needs more
// memory is ended with an error and the batch goes on with the next. Ten
// minutes index a feature film many times over; an 8K movie needs about 1 GiB.
inline constexpr MovieLimits kDefaultMovieLimits{std::chrono::seconds(600), 2048};

// Adds --movie-timeout and --movie-memory, which set Limits (0: no limit).
void AddMovieLimitOptions(CLI::App& app, MovieLimits& limits);

}  // namespace kesta
