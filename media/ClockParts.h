#pragma once

#include <cstdint>
#include <string>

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

// The clock of a frame that starts at `seconds`: its frames field counts the
// frames within the second at the whole rate nearest frame_rate (29.97 counts
// like 30), from 0 to that rate less one.
ClockParts FrameClockOf(double seconds, double frame_rate);

// The clock of a length, its last field the hundredths of a second (9.996
// seconds give 00:00:10.00), so "hh:mm:ss.ff" reads as hours to hundredths.
ClockParts HundredthsClockOf(double seconds);

// "hh:mm:ss.ff", each field at least two digits (hours count on past 99).
std::string ClockText(const ClockParts& clock);

}  // namespace kesta
