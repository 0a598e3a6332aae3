#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "media/ConfinedDetector.h"
#include "support/KeyframeProbe.h"
#include "support/MovieFolder.h"

namespace kesta {
namespace {

namespace fs = std::filesystem;
using testing::MovieFolder;
using testing::ProbedFrame;
using testing::ProbeFrames;

// The start of the last keyframe ffprobe decodes at or before the time.
double KeyframeAtOrBefore(const std::vector<ProbedFrame>& frames, double seconds) {
  double key = 0;
  for (const ProbedFrame& frame : frames) {
    if (frame.start > seconds + 1e-6) break;
    if (frame.key) key = frame.start;
  }
  return key;
}

// A confined decoder names the keyframe each time decodes from, read from an
// MP4 sample table that stamps keyframes by their decoding time (B-frames put
// it two frames before their start), from Matroska's cues and from the scan of
// a transport stream without an index. The times run over every frame (each
// keyframe's start and the frame just before it), past the end and back.
TEST(KeyframeTimesTest, AConfinedDecoderNamesTheKeyframesFfprobeFinds) {
  const std::pair<const char*, bool> cases[] = {{"mp4", true}, {"webm-vp9", false}, {"ts", true}};
  for (const auto& [preset, b_frames] : cases) {
    SCOPED_TRACE(preset);
    TestMovieOptions options = TestMoviePreset(preset);
    options.width = 160;
    options.height = 120;
    options.rate_numerator = 25;
    options.rate_denominator = 1;
    options.frame_count = 200;
    options.keyframe_interval = 30;
    options.b_frames = b_frames;
    options.audio_codec.clear();
    const fs::path movie = MovieFolder::Shared().Movie(std::string("keyframe_times_") + preset, options);
    const std::vector<ProbedFrame> frames = ProbeFrames(movie);
    ASSERT_EQ(frames.size(), 200u);
    std::vector<double> times;
    for (int frame = 0; frame < 210; ++frame) times.push_back(frame / 25.0);
    for (const double back : {3.3, 0.5, 6.1}) times.push_back(back);

    const std::unique_ptr<TMediaDetector> detector = ConfinedDetectors({1, kDefaultMovieLimits})();
    ASSERT_TRUE(detector->SetFilename(movie));
    const std::vector<std::optional<double>> keyframes = detector->KeyframeTimes(times);
    ASSERT_EQ(keyframes.size(), times.size());
    std::set<double> distinct;
    for (std::size_t i = 0; i < times.size(); ++i) {
      SCOPED_TRACE(times[i]);
      const double expected = KeyframeAtOrBefore(frames, times[i]);
      distinct.insert(expected);
      ASSERT_TRUE(keyframes[i].has_value());
      EXPECT_NEAR(*keyframes[i], expected, 1e-3);
    }
    EXPECT_GE(distinct.size(), 7u);  // a keyframe every 30 frames at least
  }
}

}  // namespace
}  // namespace kesta
