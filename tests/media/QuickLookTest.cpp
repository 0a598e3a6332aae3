/*
 * Checks quick look, in which a grab gives the keyframe nearest the time asked for instead of the
 * exact frame. For each preset a short movie is made with a known keyframe interval, and
 * ProbeFrames lists its frames with start times and key flags. GrabTimes turns that list into
 * times to ask for, and one source then serves them all in order, so its position carries over
 * from grab to grab. The expected frame comes from the probed list, not from the source under
 * test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/FileSource.h"
#include "support/FrameOnScreen.h"
#include "support/KeyframeProbe.h"
#include "support/MovieFolder.h"

namespace kesta {
namespace {

namespace fs = std::filesystem;
using testing::MovieFolder;
using testing::NearestKeyframe;
using testing::ProbedFrame;
using testing::ProbeFrames;

struct QuickCase {
  const char* preset;
  std::int32_t rate;
  std::int64_t frames;
  std::int32_t gop;  // 1: every frame is a keyframe, so quick look is exact
};

// Times through the whole movie forward, then jumps back, and the points
// half-way between keyframes (a hair either side), where the nearest one changes.
std::vector<double> GrabTimes(const std::vector<ProbedFrame>& frames) {
  const double length = frames.back().start;
  std::vector<double> times;
  // Runs up to half a second past the start of the last frame, so times after the last keyframe
  // and beyond the end are asked for too.
  for (double t = 0; t <= length + 0.5; t += 0.23) times.push_back(t);
  // The loop above has left the source at the end of the movie, so 0.8 of the length is already a
  // step back; the jump from 0.1 to half-way then goes forward again.
  for (const double t : {length * 0.8, 0.1, length * 0.5, length * 0.3}) times.push_back(t);
  std::vector<double> keys;
  for (const ProbedFrame& frame : frames) {
    if (frame.key) keys.push_back(frame.start);
  }
  // At most the first three gaps are used. With keyframes at 0 and 1 s the middle is 0.5, so 0.49
  // must give the first and 0.51 the second.
  for (std::size_t k = 1; k < keys.size() && k < 4; ++k) {
    const double middle = (keys[k - 1] + keys[k]) / 2;
    for (const double t : {middle - 0.01, middle + 0.01}) times.push_back(t);
  }
  return times;
}

class QuickLookTest : public ::testing::TestWithParam<QuickCase> {};

// Every grab shows the keyframe nearest its time by ffprobe's key flags and
// names that frame and its start; an all-intra movie gives the exact frame.
TEST_P(QuickLookTest, EachGrabIsTheNearestKeyframeAndSaysSo) {
  const QuickCase& c = GetParam();
  TestMovieOptions options = TestMoviePreset(c.preset);
  options.rate_numerator = c.rate;
  options.rate_denominator = 1;
  options.frame_count = c.frames;
  options.keyframe_interval = c.gop;
  options.audio_codec.clear();
  // The shared folder makes a movie only when its file does not exist yet, so the prefix keeps
  // these movies from being mistaken for a preset's standard one with other lengths and keyframes.
  const fs::path movie = MovieFolder::Shared().Movie(std::string("quick_") + c.preset, options);
  const std::vector<ProbedFrame> frames = ProbeFrames(movie);
  // GrabTimes reads the last frame of this list, so an empty list must stop the test here.
  ASSERT_EQ(frames.size(), static_cast<std::size_t>(c.frames)) << "ffprobe failed on " << movie;

  TFileSource source;
  source.SetQuickLook(true);
  source.SetFileName(movie);
  ASSERT_GT(source.FrameWidth(), 0);
  for (const double t : GrabTimes(frames)) {
    SCOPED_TRACE(t);
    const std::int64_t expected = NearestKeyframe(frames, t);
    // The number is used below as an index into the frames, so a negative one must end the test.
    ASSERT_GE(expected, 0);
    Bitmap32 picture;
    ASSERT_TRUE(source.GrabBitmapAt(source.FrameWidth(), source.FrameHeight(), picture, t));
    EXPECT_EQ(ReadFrameNumber(picture), expected);
    const std::optional<ShownFrame> shown = source.LastShownFrame();
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->index, expected);
    EXPECT_NEAR(shown->start, frames[static_cast<std::size_t>(expected)].start, 1e-3);
    EXPECT_FALSE(shown->past_readable_end);
    if (c.gop == 1) {
      EXPECT_EQ(expected, FrameOnScreen(t, c.rate, c.frames));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Movies, QuickLookTest,
                         ::testing::Values(QuickCase{"mp4", 25, 150, 25}, QuickCase{"mkv-hevc", 25, 100, 20},
                                           QuickCase{"webm-vp9", 30, 120, 30}, QuickCase{"ts", 25, 150, 25},
                                           QuickCase{"avi-mpeg4", 30, 120, 12}, QuickCase{"avi-mjpeg", 30, 60, 1},
                                           QuickCase{"mpg", 25, 100, 15}, QuickCase{"wmv", 25, 100, 25},
                                           QuickCase{"flv", 25, 100, 25}, QuickCase{"ogv", 25, 100, 25},
                                           QuickCase{"mov", 30, 120, 30}, QuickCase{"mp4-av1", 25, 100, 25}),
                         [](const ::testing::TestParamInfo<QuickCase>& info) {
                           std::string name = info.param.preset;
                           // GoogleTest does not accept a hyphen in a parameter name, so
                           // "mkv-hevc" becomes "mkv_hevc".
                           for (char& ch : name) {
                             if (ch == '-') ch = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace kesta
