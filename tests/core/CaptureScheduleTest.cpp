/*
 * Checks which frames of a movie a schedule captures: the first frame, the number of captures, the
 * step between them and each position. Movie builds the schedules, and the table test compares
 * them with numbers worked out beforehand. The later tests add a random shift drawn from a
 * generator that the caller passes in, with fixed seeds so that runs repeat.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/CaptureSchedule.h"

namespace kesta {
namespace {

// The default movie has 600 frames in 20 s, so 30 frames per second. Avoidance is a percentage
// left out at each end, and 0 switches it off.
CaptureSchedule Movie(std::int32_t unit, std::int32_t count, std::int32_t avoidance = 0, std::int64_t frames = 600,
                      double duration = 20.0) {
  CaptureSchedule s;
  s.Unit = unit;
  s.Count = count;
  s.AvoidStartEnd = avoidance > 0;
  s.Avoidance = avoidance;
  s.FrameCount = frames;
  s.Duration = duration;
  return s;
}

// For "percent 2, avoid 3", 3 percent of 600 is 18 frames off each end, leaving 564. 2 percent of
// that is 11.28, so the step is 11; 564 / 11 is 51.27, so 51 captures, the last at 18 + 50 * 11 =
// 568. For "second 8", 20 / 8 gives 2 captures, and the step becomes 600 / 2 = 300 frames, not
// 240.
TEST(CaptureScheduleTest, WorkedExamples) {
  const struct {
    const char* name;
    CaptureSchedule schedule;
    std::int32_t first, total, step;
    std::int64_t last;
  } cases[] = {
      {"percent 2", Movie(kUnitPercent, 2), 0, 50, 12, 588},
      {"percent 2, avoid 3", Movie(kUnitPercent, 2, 3), 18, 51, 11, 568},
      {"second 30", Movie(kUnitSecond, 30), 0, 1, 600, 0},
      {"second 90", Movie(kUnitSecond, 90), 0, 1, 600, 0},
      {"second 8", Movie(kUnitSecond, 8), 0, 2, 300, 300},
      {"frame 100", Movie(kUnitFrame, 100), 0, 6, 100, 500},
      {"frame 240", Movie(kUnitFrame, 240), 0, 2, 300, 300},
      {"second 5, avoid 10", Movie(kUnitSecond, 5, 10), 60, 4, 120, 420},
      {"minute 1", Movie(kUnitMinute, 1), 0, 1, 600, 0},
      {"hour 1", Movie(kUnitHour, 1, 0, 600 * 360, 7200), 0, 2, 108000, 108000},
      {"10 frames, percent 2", Movie(kUnitPercent, 2, 0, 10), 0, 100, 0, 0},
      // Choices left open: N = 0, a unit outside the list, avoidance of half the movie or more.
      {"percent 0", Movie(kUnitPercent, 0), 0, 100, 6, 594},
      {"second 0", Movie(kUnitSecond, 0), 0, 1, 600, 0},
      {"frame 0", Movie(kUnitFrame, 0), 0, 1, 600, 0},
      {"unit -1 counts as percent", Movie(-1, 2), 0, 50, 12, 588},
      {"unit 7 counts as percent", Movie(7, 2), 0, 50, 12, 588},
      {"avoid 50 is capped", Movie(kUnitPercent, 2, 50), 299, 100, 0, 299},
      {"avoid 100 is capped", Movie(kUnitFrame, 1, 100, 601), 300, 1, 1, 300},
      {"no frames", Movie(kUnitPercent, 2, 3, 0), 0, 100, 0, 0},
  };
  for (const auto& c : cases) {
    const CaptureSchedule& s = c.schedule;
    EXPECT_EQ(s.FirstFrame(), c.first) << c.name;
    EXPECT_EQ(s.FrameTotal(), c.total) << c.name;
    EXPECT_EQ(s.CaptureStep(), c.step) << c.name;
    EXPECT_EQ(s.Position(s.FrameTotal() - 1), c.last) << c.name;
    // Even the capped avoidance leaves a frame to index: of 601 frames, 300 go at each end and 1
    // remains.
    EXPECT_GE(s.IndexedFrames(), s.FrameCount > 0 ? 1 : 0) << c.name;
  }
}

TEST(CaptureScheduleTest, PositionsStepFromTheFirstFrame) {
  const CaptureSchedule s = Movie(kUnitPercent, 2, 3);
  EXPECT_EQ(s.IndexedFrames(), 564);
  EXPECT_EQ(s.CalculateFrameTotal(), 51);
  for (std::int32_t k = 0; k < s.FrameTotal(); ++k) EXPECT_EQ(s.Position(k), 18 + 11 * k);
}

// The step is 12, so the shift runs from 0 to 5 and a capture cannot reach the next one's place.
// The first capture stays at frame 0.
TEST(CaptureScheduleTest, RandomShiftStaysWithinHalfAStep) {
  CaptureSchedule s = Movie(kUnitPercent, 2);
  s.PickRandom = true;
  RandomGenerator random(12345);
  std::set<std::int64_t> offsets;
  for (int round = 0; round < 20; ++round) {
    EXPECT_EQ(s.Position(0, random), 0);
    for (std::int32_t k = 1; k < s.FrameTotal(); ++k) {
      const std::int64_t position = s.Position(k, random);
      EXPECT_GE(position, 12 * k);
      EXPECT_LE(position, 12 * k + 5);
      offsets.insert(position - 12 * k);
    }
  }
  EXPECT_EQ(offsets.size(), 6u);  // every offset 0..5 is drawn

  // Equal seeds must give equal positions, so a random schedule can be repeated.
  RandomGenerator a(7), b(7);
  for (std::int32_t k = 1; k < 10; ++k) EXPECT_EQ(s.Position(k, a), s.Position(k, b));
}

// Half of a step of 1 leaves no whole frame to shift by, so each position stays at k.
TEST(CaptureScheduleTest, RandomShiftNeedsAStepOfTwo) {
  CaptureSchedule s = Movie(kUnitFrame, 1, 0, 50);
  s.PickRandom = true;
  ASSERT_EQ(s.CaptureStep(), 1);
  RandomGenerator random(1);
  for (std::int32_t k = 0; k < s.FrameTotal(); ++k) EXPECT_EQ(s.Position(k, random), k);
}

}  // namespace
}  // namespace kesta
