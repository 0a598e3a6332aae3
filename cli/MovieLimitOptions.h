#pragma once

#include "media/MovieLimits.h"

namespace CLI {
class App;
}

namespace kesta {

// Adds --movie-timeout and --movie-memory, which set Limits (0: no limit;
// kDefaultMovieLimits, the desktop's too, unless given).
void AddMovieLimitOptions(CLI::App& app, MovieLimits& limits);

}  // namespace kesta
