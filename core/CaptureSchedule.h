#pragma once

#include <cstdint>
#include <vector>

#include "core/Random.h"

namespace kesta {

// The units of "IndexEveryUnit", in the order of the settings dialog.
enum CaptureUnit : std::int32_t { kUnitPercent = 0, kUnitSecond, kUnitMinute, kUnitFrame, kUnitHour };

// Which frames of a movie are captured, from five settings and two facts of the movie.
struct CaptureSchedule {
  std::int32_t Unit = kUnitPercent;  // outside 0..4 counts as Percent
  std::int32_t Count = 2;            // N units between two captures
  bool AvoidStartEnd = false;
  std::int32_t Avoidance = 0;        // percent skipped at each end
  bool PickRandom = false;
  std::int64_t FrameCount = 0;
  double Duration = 0;               // seconds

  // Frames skipped at the start; capped at (FrameCount - 1) div 2 so at least
  // one frame stays indexed and the schedule never steps backwards.
  std::int64_t FirstFrame() const;
  // Frames between the skipped start and the skipped end.
  std::int64_t IndexedFrames() const;
  // Captures by unit, before raising 0 to 1.
  std::int32_t CalculateFrameTotal() const;
  // Number of captures: CalculateFrameTotal raised to at least 1.
  std::int32_t FrameTotal() const;
  // Frames between two consecutive captures.
  std::int64_t CaptureStep() const;
  // Frame number of capture k without the random shift.
  std::int64_t Position(std::int32_t k) const;
  // Frame number of capture k: with PickRandom, captures after the first are
  // shifted by 0 to CaptureStep div 2 - 1 frames drawn from Random.
  std::int64_t Position(std::int32_t k, RandomGenerator& random) const;
  // The frame number of every capture, in order (FrameTotal of them), with the
  // random shifts drawn from Random capture by capture: what a run captures and
  // what a plan shows.
  std::vector<std::int64_t> Positions(RandomGenerator& random) const;
};

}  // namespace kesta
