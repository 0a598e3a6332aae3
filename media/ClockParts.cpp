#include "media/ClockParts.h"

#include <cmath>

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
