#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace kesta {

// The reference for what a capture must show: the test movie's frame on screen
// at a time, the last frame that started at or before it (frames are `rate` a
// second), or its last frame for a time past its end.
inline std::int64_t FrameOnScreen(double seconds, double rate,
                                  std::int64_t frame_count = std::numeric_limits<std::int64_t>::max()) {
  const auto frame = static_cast<std::int64_t>(std::floor(seconds * rate + 1e-6));
  return frame < frame_count ? frame : frame_count - 1;
}

// The same for a capture position, counted at the nominal 30 per second of video files.
inline std::int64_t FrameOnScreenAtPosition(std::int64_t position, double rate) {
  return FrameOnScreen(static_cast<double>(position) / 30.0, rate);
}

}  // namespace kesta
