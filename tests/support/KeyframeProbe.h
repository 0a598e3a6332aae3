#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace kesta::testing {

// A movie's frames in display order as ffprobe decodes them: each one's start
// in seconds from the first frame and whether it is a keyframe.
struct ProbedFrame {
  double start = 0;
  bool key = false;
};

// Runs ffprobe on the first video stream; empty when it fails.
std::vector<ProbedFrame> ProbeFrames(const std::filesystem::path& movie);

// The keyframe nearest the frame on screen at `seconds` (the last frame that
// started at or before it): the last keyframe at or before that frame or the
// first one after it, whichever starts closer to it; the one before at equal
// distance. -1 without keyframes.
std::int64_t NearestKeyframe(const std::vector<ProbedFrame>& frames, double seconds);

}  // namespace kesta::testing
