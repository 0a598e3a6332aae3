/*
 * Turns a count and unit into seconds, then compares them with the movie's length; 10 percent of
 * 200 seconds gives 20.
 */
#include "core/ScheduleFit.h"

namespace kesta {

double CaptureInterval(std::int32_t count, std::int32_t unit, double duration, double frame_rate) {
  if (frame_rate == 0) frame_rate = 1;
  switch (unit) {
    case kUnitPercent: return count * duration / 100;
    case kUnitSecond: return count;
    case kUnitMinute: return count * 60.0;
    case kUnitFrame: return (1 / frame_rate) * count;
    case kUnitHour: return count * 3600.0;
    default: return count;
  }
}

ScheduleFit FitSchedule(std::int32_t count, std::int32_t unit, double duration, double frame_rate) {
  const double interval = CaptureInterval(count, unit, duration, frame_rate);
  // The negated test also treats equality and NaN as not fitting. Interval keeps the requested
  // value even then.
  return {.Interval = interval, .FellBack = !(interval < duration)};
}

}  // namespace kesta
