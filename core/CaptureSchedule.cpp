/*
 * Works out the frame numbers to capture. The unit and count give a number of captures, the
 * indexed frames divided by that number give the step, and each position lies a whole number of
 * steps after the first frame, plus a random shift if asked for. Nothing is cached, so a changed
 * field affects every later call.
 */
#include "core/CaptureSchedule.h"

#include <algorithm>

#include "core/Globals.h"
#include "core/Rounding.h"

namespace kesta {

std::int64_t CaptureSchedule::FirstFrame() const {
  if (!AvoidStartEnd || FrameCount <= 0) return 0;
  // With 1000 frames, 5 percent skips 50 at each end and leaves 900; 60 percent would skip 600, is
  // capped at 499 and leaves 2.
  const std::int64_t skipped = Round(static_cast<double>(FrameCount) * Avoidance / 100.0);
  const std::int64_t cap = (FrameCount - 1) / 2;
  return std::clamp<std::int64_t>(skipped, 0, cap);
}

std::int64_t CaptureSchedule::IndexedFrames() const {
  if (!AvoidStartEnd) return FrameCount;
  return FrameCount - 2 * FirstFrame();
}

std::int32_t CaptureSchedule::CalculateFrameTotal() const {
  const std::int64_t indexed = IndexedFrames();
  const double n = Count;
  std::int64_t total = 0;
  switch (Unit) {
    case kUnitSecond:
      // The time units divide the whole Duration, even when the ends are avoided: 60 seconds at
      // one per 10 gives 6 captures, which the step then spreads over the indexed frames.
      total = Count == 0 ? 1 : Round(Duration / n);
      break;
    case kUnitMinute:
      total = Count == 0 ? 1 : Round(Duration / 60 / n);
      break;
    case kUnitFrame:
      total = Count == 0 ? 1 : Round(static_cast<double>(indexed) / n);
      break;
    case kUnitHour:
      total = Count == 0 ? 1 : Round(Duration / 60 / 60 / n);
      break;
    default: {  // Percent, and any unit outside the list
      // Rounded in two stages: 5 percent of 1000 frames is p = 50, hence 20 captures. When p
      // rounds to 0, as for 1 percent of 20 frames, 100 stands in and avoids a division by zero.
      const std::int64_t p = Round(static_cast<double>(Count) * static_cast<double>(indexed) / 100.0);
      total = p <= 0 ? 100 : Round(static_cast<double>(indexed) / static_cast<double>(p));
      break;
    }
  }
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(total, INT32_MIN, INT32_MAX));
}

std::int32_t CaptureSchedule::FrameTotal() const {
  const std::int32_t total = CalculateFrameTotal();
  return total <= 0 ? 1 : total;  // a negative count (negative N or duration) is no count either
}

std::int64_t CaptureSchedule::CaptureStep() const {
  return Round(static_cast<double>(IndexedFrames()) / FrameTotal());
}

std::int64_t CaptureSchedule::Position(std::int32_t k) const {
  return FirstFrame() + static_cast<std::int64_t>(k) * CaptureStep();
}

std::int64_t CaptureSchedule::Position(std::int32_t k, RandomGenerator& random) const {
  // Capture 0 returns before drawing, so it uses up no random number. For later ones a step of 50
  // allows shifts of 0 to 24, which keeps each before the next capture's unshifted place.
  if (!PickRandom || k == 0) return Position(k);
  const std::int64_t step = CaptureStep();
  // The draw is as wide as ever for any step a movie of pictures can have.
  const std::int32_t offset = random.Below(static_cast<std::int32_t>(std::min<std::int64_t>(step / 2, INT32_MAX)));
  return FirstFrame() + step * k + offset;
}

std::vector<std::int64_t> CaptureSchedule::Positions(RandomGenerator& random) const {
  std::vector<std::int64_t> positions;
  const std::int32_t total = FrameTotal();
  positions.reserve(static_cast<std::size_t>(total));
  for (std::int32_t k = 0; k < total; ++k) positions.push_back(Position(k, random));
  return positions;
}

}  // namespace kesta
