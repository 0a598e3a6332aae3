#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kesta::testing {

// Movies with the traps of real recordings, made at test time from a
// numbered source (6 s of 320 x 240 frames at 25 a second, a keyframe every
// 25) with the ffmpeg command line, into the test program's movie folder.
struct TrapMovie {
  const char* name;
  std::function<std::filesystem::path()> make;
  // The number the source frame shown at position i carries; empty: the
  // first picture's number and on.
  std::function<std::int64_t(std::size_t i)> number;
  // What makes the movie a trap, from ffprobe's view of it, so a movie the
  // command line failed to spoil cannot pass unseen.
  std::function<bool(const std::filesystem::path&, const std::vector<double>& raw)> is_trap;
};

// Joined transport streams, a program stream whose stamps start again, a
// transport stream cut mid-GOP, a MOV whose edit list starts it mid-group,
// a live WebM, jittered stamps, a rate going
// 30 -> 15 -> 60, bursts of a screen recording, an ASF whose header claims
// less, a 2-frame 1 fps WMV, a Matroska whose stamps start again (with and
// without its index starting again too).
std::vector<TrapMovie> TrapMovies();

// Each frame's presentation time as ffprobe decodes the file, in display order.
std::vector<double> ProbedTimes(const std::filesystem::path& movie);
// Whether each frame, in the same order, is a keyframe.
std::vector<bool> ProbedKeyframes(const std::filesystem::path& movie);

// The times a player shows the frames at, from the first: where the clock
// steps back, or jumps on by more than 10 s, the frames after it follow the
// last one at the spacing the frames kept before the jump.
std::vector<double> PlayedStarts(const std::vector<double>& raw);

// The frame on screen at a time: the last that started at or before it.
std::size_t FrameAt(const std::vector<double>& starts, double seconds);

}  // namespace kesta::testing
