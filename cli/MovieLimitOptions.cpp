/*
 * Registers the per-movie time and memory limits as CLI11 options that write into the caller's
 * MovieLimits, which must therefore outlive parsing.
 */
#include "cli/MovieLimitOptions.h"

#include <CLI/CLI.hpp>
#include <string>

namespace kesta {

void AddMovieLimitOptions(CLI::App& app, MovieLimits& limits) {
  // The callback turns the plain number into a chrono duration; the range ends at 31 days, 2678400
  // seconds.
  app.add_option_function<std::int64_t>(
         "--movie-timeout", [&limits](std::int64_t seconds) { limits.Time = std::chrono::seconds(seconds); },
         "End a movie that takes longer than SECONDS with an error and go on with the next; 0 means no limit "
         "(default " + std::to_string(kDefaultMovieLimits.Time.count()) + ")")
      ->type_name("SECONDS")
      ->check(CLI::Range(std::int64_t{0}, std::int64_t{31} * 24 * 3600));
  // Bound to the field itself, which keeps the caller's value when the option is absent.
  app.add_option("--movie-memory", limits.MemoryMiB,
                 "End a movie that needs more than MiB of memory with an error and go on with the next; 0 means no "
                 "limit (default " + std::to_string(kDefaultMovieLimits.MemoryMiB) + "; with --jobs, per movie)")
      ->type_name("MiB")
      ->check(CLI::Range(std::int64_t{0}, std::int64_t{1} << 30));
}

}  // namespace kesta
