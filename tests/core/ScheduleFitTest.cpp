/*
 * Checks how a step given in percent, frames or units of time becomes seconds and whether it fits
 * the movie's length. Each table row goes through FitSchedule, which returns the interval and the
 * fall-back flag together.
 */
#include <gtest/gtest.h>

#include "core/ScheduleFit.h"

namespace kesta {
namespace {

// The interval is worked out by hand for each unit; a schedule fits only when
// it is strictly shorter than the whole movie.
TEST(ScheduleFitTest, IntervalAndFallBackByUnit) {
  // Frames are divided by the rate: 100 frames at 25 per second are 4 s, which equals a 4 s movie
  // and so falls back. With duration 0 no interval can be shorter.
  const struct {
    const char* name;
    std::int32_t count, unit;
    double duration, rate, interval;
    bool fell_back;
  } cases[] = {
      {"2 percent of 200 s", 2, kUnitPercent, 200, 30, 4, false},
      {"100 percent is the whole movie", 100, kUnitPercent, 200, 30, 200, true},
      {"30 s of a 20 s movie", 30, kUnitSecond, 20, 30, 30, true},
      {"20 s of a 20 s movie", 20, kUnitSecond, 20, 30, 20, true},
      {"19 s of a 20 s movie", 19, kUnitSecond, 20, 30, 19, false},
      {"1 minute of 10 s", 1, kUnitMinute, 10, 25, 60, true},
      {"2 minutes of an hour", 2, kUnitMinute, 3600, 25, 120, false},
      {"10 frames at 30 fps", 10, kUnitFrame, 60, 30, 1.0 / 3, false},
      {"10 frames at 29.97 fps", 10, kUnitFrame, 60, 30000.0 / 1001, 10 * 1001.0 / 30000, false},
      {"10 frames, no rate counts as 1 fps", 10, kUnitFrame, 60, 0, 10, false},
      {"100 frames at 25 fps of a 4 s movie", 100, kUnitFrame, 4, 25, 4, true},
      {"1 hour of 60 s", 1, kUnitHour, 60, 30, 3600, true},
      {"unit outside the list counts seconds", 7, -1, 60, 30, 7, false},
      {"a still picture (no duration) never fits", 1, kUnitSecond, 0, 1, 1, true},
  };
  for (const auto& c : cases) {
    const ScheduleFit fit = FitSchedule(c.count, c.unit, c.duration, c.rate);
    // The interval stays the one asked for even after a fall-back: 1 minute of a 10 s movie
    // reports 60.
    EXPECT_DOUBLE_EQ(fit.Interval, c.interval) << c.name;
    EXPECT_EQ(fit.FellBack, c.fell_back) << c.name;
  }
}

}  // namespace
}  // namespace kesta
