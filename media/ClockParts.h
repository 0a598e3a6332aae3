#pragma once

#include <cstdint>

namespace kesta {

// A time split the way the duration and frame-counter texts show it: whole
// hours (however many), minutes, seconds and the frames of the fractional
// second at a frame rate.
struct ClockParts {
  std::int64_t hours = 0;
  std::int64_t minutes = 0;
  std::int64_t seconds = 0;
  std::int64_t frames = 0;
};
ClockParts ClockOf(double seconds, double frame_rate);

}  // namespace kesta
