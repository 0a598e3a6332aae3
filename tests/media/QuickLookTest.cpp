#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/FileSource.h"
#include "support/CommandOutput.h"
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
  bool b_frames = false;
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
  options.b_frames = c.b_frames;
  options.audio_codec.clear();
  const fs::path movie = MovieFolder::Shared().Movie(std::string("quick_") + c.preset + (c.b_frames ? "_b" : ""), options);
  const std::vector<ProbedFrame> frames = ProbeFrames(movie);
  ASSERT_EQ(frames.size(), static_cast<std::size_t>(c.frames)) << "ffprobe failed on " << movie;

  TFileSource source;
  source.SetQuickLook(true);
  source.SetFileName(movie);
  ASSERT_GT(source.FrameWidth(), 0);
  for (const double t : GrabTimes(frames)) {
    SCOPED_TRACE(t);
    const std::int64_t expected = NearestKeyframe(frames, t);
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
                                           QuickCase{"mov", 30, 120, 30}, QuickCase{"mp4-av1", 25, 100, 25},
                                           // AVI keeps no presentation stamps: a keyframe is shown after the B-frames that follow it
                                           QuickCase{"avi-mpeg4", 25, 150, 25, true}),
                         [](const ::testing::TestParamInfo<QuickCase>& info) {
                           std::string name = std::string(info.param.preset) + (info.param.b_frames ? "_b_frames" : "");
                           for (char& ch : name) {
                             if (ch == '-') ch = '_';
                           }
                           return name;
                         });

// At equal distance the keyframe behind wins, the distance counted from the
// start of the frame on screen, not from the capture's time: keyframes every
// 10 frames at 10 a second, frame n starting at n / 10 s.
TEST(QuickLookTieTest, AtEqualDistanceTheKeyframeBehindCountedFromTheFrameOnScreen) {
  TestMovieOptions options = TestMoviePreset("avi-mpeg4");
  options.rate_numerator = 10;
  options.frame_count = 60;
  options.keyframe_interval = 10;
  options.audio_codec.clear();
  const fs::path movie = MovieFolder::Shared().Movie("quick_tie", options);
  TFileSource source;
  source.SetQuickLook(true);
  source.SetFileName(movie);
  ASSERT_GT(source.FrameWidth(), 0);
  const struct {
    double time;
    std::int64_t keyframe;
  } cases[] = {{0.5, 0}, {0.59, 0}, {0.6, 10}, {2.5, 20}, {2.55, 20}, {2.4, 20}, {2.6, 30}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.time);
    Bitmap32 picture;
    ASSERT_TRUE(source.GrabBitmapAt(source.FrameWidth(), source.FrameHeight(), picture, c.time));
    EXPECT_EQ(ReadFrameNumber(picture), c.keyframe);
    EXPECT_EQ(source.LastShownFrame()->index, c.keyframe);
  }
}

// A program stream whose keyframe packets carry no presentation stamp (MPEG-2
// with B-frames, several pictures to a packet, as DVD and SVCD recorders write
// them): each keyframe is named by the time it is shown, not decoded.
TEST(QuickLookTieTest, ProgramStreamKeyframesWithoutStampsAreNamedByTheirShownTime) {
  TestMovieOptions options = TestMoviePreset("avi-mjpeg");
  options.rate_numerator = 25;
  options.frame_count = 100;
  options.audio_codec.clear();
  const fs::path source_movie = MovieFolder::Shared().Movie("quick_svcd_source", options);
  const fs::path movie = MovieFolder::Shared().Path() / "quick svcd.mpg";
  testing::CommandOutput("ffmpeg -nostdin -v error -y -i '" + source_movie.string() +
                         "' -c:v mpeg2video -q:v 3 -g 12 -bf 2 -f vob '" + movie.string() + "'");
  const std::string packets = testing::CommandOutput("ffprobe -v error -select_streams v:0 -show_entries "
                                                     "packet=pts,flags -of csv=p=0 '" + movie.string() + "'");
  ASSERT_NE(packets.find("N/A,K"), std::string::npos) << "every keyframe packet has its stamp: no trap";
  const std::vector<ProbedFrame> frames = ProbeFrames(movie);
  ASSERT_EQ(frames.size(), 100u);
  TFileSource source;
  source.SetQuickLook(true);
  source.SetFileName(movie);
  ASSERT_GT(source.FrameWidth(), 0);
  for (double t = 0; t < 4; t += 0.17) {
    SCOPED_TRACE(t);
    const std::int64_t expected = NearestKeyframe(frames, t);
    Bitmap32 picture;
    ASSERT_TRUE(source.GrabBitmapAt(source.FrameWidth(), source.FrameHeight(), picture, t));
    EXPECT_EQ(ReadFrameNumber(picture), expected);
    EXPECT_EQ(source.LastShownFrame()->index, expected);
    EXPECT_NEAR(source.LastShownFrame()->start, frames[static_cast<std::size_t>(expected)].start, 1e-3);
  }
}

}  // namespace
}  // namespace kesta
