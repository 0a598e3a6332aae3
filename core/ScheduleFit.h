#pragma once

#include <cstdint>

#include "core/CaptureSchedule.h"

namespace kesta {

// What a schedule that does not fit its movie falls back to: a capture every 5 percent.
inline constexpr std::int32_t kFallbackCount = 5;
inline constexpr std::int32_t kFallbackUnit = kUnitPercent;

// Seconds between two captures of Count Units in a movie of Duration seconds.
// A frame lasts 1 / FrameRate seconds, a rate of 0 counting as 1; a unit
// outside the list counts Count seconds.
double CaptureInterval(std::int32_t count, std::int32_t unit, double duration, double frame_rate);

// Whether a schedule fits its movie, and the interval that decided it.
struct ScheduleFit {
  double Interval = 0;     // seconds between two captures, as the settings ask
  bool FellBack = false;   // the interval is not shorter than the movie: every 5 percent instead
};

// A schedule fits when its interval is shorter than the whole movie (the
// avoided start and end are not taken off); otherwise the movie is indexed
// every 5 percent of its duration.
ScheduleFit FitSchedule(std::int32_t count, std::int32_t unit, double duration, double frame_rate);

}  // namespace kesta
