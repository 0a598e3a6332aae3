#include "media/MovieLimits.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "core/Platform.h"

namespace kesta {

using Clock = std::chrono::steady_clock;

// One movie under limits.
struct MovieWatch {
  MovieLimits limits;
  Clock::time_point deadline;
  Clock::time_point next_memory_check;  // read and written by the movie's own thread only
  std::int64_t picture_pixels = 0;
  std::string passed;  // the message once a limit is passed
};

namespace {

// Reading the program's memory costs a system call, so a movie reads it this often at most.
constexpr auto kMemoryCheckInterval = std::chrono::milliseconds(50);

thread_local MovieWatch* t_watch = nullptr;

// Under g_mutex: the movies under a scope, each watch's picture_pixels and
// passed, and the memory the program held before the first of them began.
std::mutex g_mutex;
std::vector<MovieWatch*> g_watches;
std::int64_t g_memory_before = 0;

// When the program holds more than the movies' ceilings together allow, ends
// the movie with the largest pictures: it is the one that needs the memory.
void ChooseMovieOverMemory(std::int64_t resident) {
  std::int64_t allowed = g_memory_before;
  for (const MovieWatch* watch : g_watches) {
    if (watch->limits.MemoryMiB <= 0) return;  // a movie without a ceiling leaves the sum unbounded
    if (!watch->passed.empty()) return;        // one movie is being ended already
    allowed += watch->limits.MemoryMiB << 20;
  }
  if (resident <= allowed) return;
  MovieWatch* largest = t_watch;
  for (MovieWatch* watch : g_watches) {
    if (watch->picture_pixels > largest->picture_pixels) largest = watch;
  }
  largest->passed = "The movie needed more than " + std::to_string(largest->limits.MemoryMiB) + " MiB of memory";
}

}  // namespace

MovieLimitsScope::MovieLimitsScope(const MovieLimits& limits) : watch_(std::make_unique<MovieWatch>()) {
  watch_->limits = limits;
  watch_->deadline = Clock::now() + limits.Time;
  t_watch = watch_.get();
  std::lock_guard lock(g_mutex);
  if (g_watches.empty()) g_memory_before = ResidentMemoryBytes();
  g_watches.push_back(watch_.get());
}

MovieLimitsScope::~MovieLimitsScope() {
  std::lock_guard lock(g_mutex);
  g_watches.erase(std::find(g_watches.begin(), g_watches.end(), watch_.get()));
  t_watch = nullptr;
}

bool MovieLimitsPassed() {
  MovieWatch* watch = t_watch;
  if (watch == nullptr) return false;
  const Clock::time_point now = Clock::now();
  const bool check_memory = watch->limits.MemoryMiB > 0 && now >= watch->next_memory_check;
  if (check_memory) watch->next_memory_check = now + kMemoryCheckInterval;
  const std::int64_t resident = check_memory ? ResidentMemoryBytes() : 0;
  std::lock_guard lock(g_mutex);
  if (watch->passed.empty() && watch->limits.Time.count() > 0 && now > watch->deadline) {
    watch->passed = "The movie took longer than " + std::to_string(watch->limits.Time.count()) + " seconds";
  }
  if (watch->passed.empty() && check_memory) ChooseMovieOverMemory(resident);
  return !watch->passed.empty();
}

void CheckMovieLimits() {
  if (!MovieLimitsPassed()) return;
  std::lock_guard lock(g_mutex);
  throw MovieLimitPassed(t_watch->passed);
}

void NoteMoviePicturePixels(std::int64_t pixels) {
  if (t_watch == nullptr) return;
  std::lock_guard lock(g_mutex);
  t_watch->picture_pixels = std::max(t_watch->picture_pixels, pixels);
}

}  // namespace kesta
