#include "media/MovieLimits.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "core/Platform.h"

namespace kesta {

using Clock = std::chrono::steady_clock;

// The movies watched now, and the memory the program held before the first of
// them began: the program's memory is one, however many movies share it.
struct MovieWatchRegistry {
  std::mutex mutex;
  std::vector<MovieWatch*> watches;
  std::int64_t memory_before = 0;

  static MovieWatchRegistry& Get() {
    static MovieWatchRegistry registry;
    return registry;
  }

  // Under the lock: when the program holds more than the movies' ceilings
  // together allow, ends the movie with the largest pictures, the one that
  // needs the memory (Asking, on a tie).
  void ChooseMovieOverMemory(MovieWatch* asking, std::int64_t resident) {
    std::int64_t allowed = memory_before;
    for (const MovieWatch* watch : watches) {
      if (watch->limits_.MemoryMiB <= 0) return;  // a movie without a ceiling leaves the sum unbounded
      if (!watch->passed_.empty()) return;        // one movie is being ended already
      allowed += watch->limits_.MemoryMiB << 20;
    }
    if (resident <= allowed) return;
    MovieWatch* largest = asking;
    for (MovieWatch* watch : watches) {
      if (watch->picture_pixels_ > largest->picture_pixels_) largest = watch;
    }
    largest->passed_ = "The movie needed more than " + std::to_string(largest->limits_.MemoryMiB) + " MiB of memory";
  }
};

namespace {

// Reading the program's memory costs a system call, so a movie reads it this often at most.
constexpr auto kMemoryCheckInterval = std::chrono::milliseconds(50);

}  // namespace

MovieWatch::MovieWatch(const MovieLimits& limits) : limits_(limits), deadline_(Clock::now() + limits.Time) {
  MovieWatchRegistry& registry = MovieWatchRegistry::Get();
  std::lock_guard lock(registry.mutex);
  if (registry.watches.empty()) registry.memory_before = ResidentMemoryBytes();
  registry.watches.push_back(this);
}

MovieWatch::~MovieWatch() {
  MovieWatchRegistry& registry = MovieWatchRegistry::Get();
  std::lock_guard lock(registry.mutex);
  std::erase(registry.watches, this);
}

bool MovieWatch::Passed() {
  const Clock::time_point now = Clock::now();
  const bool check_memory = limits_.MemoryMiB > 0 && now >= next_memory_check_;
  if (check_memory) next_memory_check_ = now + kMemoryCheckInterval;
  const std::int64_t resident = check_memory ? ResidentMemoryBytes() : 0;
  MovieWatchRegistry& registry = MovieWatchRegistry::Get();
  std::lock_guard lock(registry.mutex);
  if (passed_.empty() && limits_.Time.count() > 0 && now > deadline_) {
    passed_ = "The movie took longer than " + std::to_string(limits_.Time.count()) + " seconds";
  }
  if (passed_.empty() && check_memory) registry.ChooseMovieOverMemory(this, resident);
  return !passed_.empty();
}

void MovieWatch::Check() {
  if (!Passed()) return;
  MovieWatchRegistry& registry = MovieWatchRegistry::Get();
  std::lock_guard lock(registry.mutex);
  throw MovieLimitPassed(passed_);
}

void MovieWatch::NotePicturePixels(std::int64_t pixels) {
  MovieWatchRegistry& registry = MovieWatchRegistry::Get();
  std::lock_guard lock(registry.mutex);
  picture_pixels_ = std::max(picture_pixels_, pixels);
}

}  // namespace kesta
