/*
 * Splits a time in seconds into clock fields whose last one counts frames or hundredths,
 * FrameClockOf reusing ClockOf's split and replacing only its frames, and prints the fields as
 * text.
 */
#include "media/ClockParts.h"

#include <algorithm>
#include <cmath>

#include "core/Format.h"
#include "core/Globals.h"
#include "core/Rounding.h"

namespace kesta {

ClockParts ClockOf(double seconds, double frame_rate) {
  const double whole = std::trunc(seconds);
  ClockParts parts;
  parts.frames = Round(frame_rate * std::fabs(seconds - whole));
  parts.seconds = Round(whole) % 60;
  parts.minutes = Round(std::trunc(seconds / 60)) % 60;
  parts.hours = Round(std::trunc(seconds / 3600));
  return parts;
}

}  // namespace kesta

namespace kesta {

ClockParts FrameClockOf(double seconds, double frame_rate) {
  ClockParts parts = ClockOf(seconds, frame_rate);
  const std::int64_t whole_rate = std::max<std::int64_t>(1, Round(frame_rate));
  // Floor, not round: at 29.97 frames drift against the second, and rounding
  // would give two frames of one second the same number.
  const double within = (seconds - std::trunc(seconds)) * static_cast<double>(whole_rate);
  // The 1e-6 lifts a product such as 2.9999999 to its frame 3; at 30 a second, min then holds
  // 29.9999997, lifted past 30, at 29.
  parts.frames = std::min(whole_rate - 1, static_cast<std::int64_t>(std::floor(within + 1e-6)));
  return parts;
}

ClockParts HundredthsClockOf(double seconds) {
  // Rounding comes before the split, so a carry reaches the higher fields: 59.996 gives 6000,
  // which is 00:01:00.00.
  const std::int64_t hundredths = Round(std::max(0.0, seconds) * 100);
  ClockParts parts;
  parts.frames = hundredths % 100;
  parts.seconds = hundredths / 100 % 60;
  parts.minutes = hundredths / 6000 % 60;
  parts.hours = hundredths / 360000;
  return parts;
}

std::string ClockText(const ClockParts& clock) {
  return SpacesToZeros(FormatText("%2d:%2d:%2d.%2d", {clock.hours, clock.minutes, clock.seconds, clock.frames}));
}

}  // namespace kesta
