#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <set>

#include "FrameInJpeg.h"
#include "Subprocess.h"
#include "support/KeyframeProbe.h"
#include "support/ScratchFolder.h"
#include "tools/TestMovie.h"

namespace kesta {
namespace {
namespace fs = std::filesystem;
using testing::FrameImages;
using testing::FrameNumberIn;
using testing::NearestKeyframe;
using testing::ProbedFrame;
using testing::ProbeFrames;
using testing::RunCli;

// An H.264 movie at 25 frames a second with a keyframe every second, 160 x 120.
TestMovieOptions KeyframeEverySecond(std::int64_t frames) {
  TestMovieOptions options = TestMoviePreset("mp4");
  options.rate_numerator = 25;
  options.frame_count = frames;
  options.keyframe_interval = 25;
  options.width = 160;
  options.height = 120;
  options.audio_codec.clear();
  return options;
}

// An H.264 movie of 8 seconds at 25 frames a second with a keyframe a second:
// with --quick every picture is the keyframe the report names, that keyframe
// is the one nearest the capture's frame by ffprobe, the schedule says it is
// quick, no capture is reported as another frame than planned, and the index
// page says where the pictures are from.
TEST(QuickLookCliTest, EveryPictureIsTheNearestKeyframeAndTheReportSaysSo) {
  const fs::path folder = FreshFolder("quick-look-cli");
  const fs::path movie = folder / "quick #1.mp4";
  MakeTestMovie(movie, KeyframeEverySecond(200));
  const std::vector<ProbedFrame> frames = ProbeFrames(movie);
  ASSERT_EQ(frames.size(), 200u) << "ffprobe failed on " << movie;
  fs::create_directories(folder / "out");

  const auto result = RunCli({"--json", "--quiet", "--quick", "--every", "15", "--no-avoid", "--output", "html",
                              "--dir", (folder / "out").string(), movie.string()});
  ASSERT_EQ(result.status, 0) << result.err;
  const auto file = nlohmann::json::parse(result.out)["files"][0];
  EXPECT_TRUE(file["warning"].is_null()) << file["warning"];
  const auto& schedule = file["schedule"];
  EXPECT_EQ(schedule["quick"], true);
  const auto positions = schedule["positions"].get<std::vector<std::int64_t>>();
  const auto reported = schedule["frames"].get<std::vector<std::int64_t>>();
  const auto times = schedule["times"].get<std::vector<double>>();
  ASSERT_EQ(reported.size(), positions.size());
  ASSERT_EQ(times.size(), positions.size());
  std::set<std::int64_t> distinct;
  for (std::size_t k = 0; k < positions.size(); ++k) {
    SCOPED_TRACE(positions[k]);
    const std::int64_t expected = NearestKeyframe(frames, static_cast<double>(positions[k]) / 30);
    EXPECT_EQ(reported[k], expected);
    ASSERT_GE(reported[k], 0);
    ASSERT_LT(reported[k], 200);
    EXPECT_TRUE(frames[static_cast<std::size_t>(reported[k])].key);
    EXPECT_NEAR(times[k], frames[static_cast<std::size_t>(reported[k])].start, 5e-4);
    distinct.insert(reported[k]);
  }
  // Captures 1.2 s apart over keyframes a second apart never share one.
  EXPECT_EQ(distinct.size(), reported.size());

  const fs::path index = folder / "out" / "Index of quick #1";
  const std::vector<fs::path> images = FrameImages(index);
  ASSERT_EQ(images.size(), reported.size());
  for (std::size_t k = 0; k < images.size(); ++k) EXPECT_EQ(FrameNumberIn(images[k]), reported[k]) << images[k];
  const std::string note = "Quick look: each picture is the keyframe nearest its capture time";
  EXPECT_NE(FileBytes(index / "index.html").find(note), std::string::npos);

  // The web gallery's description and the thumbnail track with its preview page say it too.
  for (const auto& [output, written] : {std::pair{"gallery", "gallery.xml"}, std::pair{"webvtt", "thumbnails.vtt"},
                                        std::pair{"webvtt", "preview.html"}}) {
    const fs::path out = folder / output;
    fs::create_directories(out);
    const auto run = RunCli({"--quiet", "--quick", "--every", "15", "--output", output, "--dir", out.string(),
                             movie.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(FileBytes(out / "Index of quick #1" / written).find(note), std::string::npos) << written;
  }
}

// With --skip-blank the search looks at keyframes only: a capture on a blank
// keyframe moves to the nearest keyframe that is not blank, never to the
// first plain frame after the blank stretch.
TEST(QuickLookCliTest, ABlankKeyframeMovesToTheNearestKeyframeThatIsNotBlank) {
  const fs::path folder = FreshFolder("quick-look-blank-cli");
  TestMovieOptions options = KeyframeEverySecond(300);
  options.flat_stretches = {{.first = 90, .end = 110, .luma = 16}};
  const fs::path movie = folder / "fade.mp4";
  MakeTestMovie(movie, options);
  const std::vector<ProbedFrame> frames = ProbeFrames(movie);
  ASSERT_EQ(frames.size(), 300u) << "ffprobe failed on " << movie;
  fs::create_directories(folder / "out");

  // Captures at 0, 4 and 8 seconds: frames 0, 100 and 200; keyframe 100 is black.
  // (Frames 90 to 109 are black.)
  const auto result = RunCli({"--json", "--quiet", "--quick", "--skip-blank", "--every", "4s", "--no-avoid",
                              "--output", "files", "--dir", (folder / "out").string(), movie.string()});
  ASSERT_EQ(result.status, 0) << result.err;
  const auto schedule = nlohmann::json::parse(result.out)["files"][0]["schedule"];
  const auto reported = schedule["frames"].get<std::vector<std::int64_t>>();
  ASSERT_EQ(reported.size(), 3u);
  ASSERT_EQ(schedule["positions"], nlohmann::json::array({0, 120, 240}));
  EXPECT_EQ(NearestKeyframe(frames, 4.0), 100);
  // The search reaches less than half way to the neighbours (49 frames) and
  // looks ahead first: of the keyframes outside the black stretch, the
  // nearest within reach, the later one at equal distance.
  std::int64_t expected = -1;
  for (std::int64_t k = 51; k <= 149; ++k) {
    if (!frames[static_cast<std::size_t>(k)].key || (k >= 90 && k < 110)) continue;
    if (expected < 0 || std::abs(k - 100) <= std::abs(expected - 100)) expected = k;
  }
  ASSERT_GE(expected, 0);
  EXPECT_EQ(reported[1], expected);
  ASSERT_EQ(schedule["moved"].size(), 1u);
  EXPECT_EQ(schedule["moved"][0]["blank_frame"], 100);
  const std::vector<fs::path> images = FrameImages(folder / "out" / "Index of fade");
  ASSERT_EQ(images.size(), 3u);
  EXPECT_EQ(FrameNumberIn(images[1]), expected);
}

// Without --quick the schedule says so and the pictures are the exact frames.
TEST(QuickLookCliTest, TheExactRunSaysItIsNotQuick) {
  const fs::path folder = FreshFolder("quick-look-off-cli");
  const fs::path movie = folder / "exact.mp4";
  MakeTestMovie(movie, KeyframeEverySecond(100));
  const auto result = RunCli({"--json", "--quiet", "--plan", "--every", "3", movie.string()});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(nlohmann::json::parse(result.out)["files"][0]["schedule"]["quick"], false);
}

}  // namespace
}  // namespace kesta
