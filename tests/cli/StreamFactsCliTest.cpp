// The facts kesta-cli prints and the index page shows are those of the stream
// it captures: a Matroska with a small video stream a player shows, a large
// second one and FLAC sound that states no bit rate.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "FrameInJpeg.h"
#include "Subprocess.h"
#include "SuiteFolderTest.h"
#include "support/CommandOutput.h"
#include "tools/TestMovie.h"

namespace kesta {
namespace {
namespace fs = std::filesystem;
using testing::RunCli;

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

class StreamFactsCliTest : public testing::SuiteFolderTest<StreamFactsCliTest> {
protected:
  static void SetUpTestSuite() {
    MakeSuiteFolder("kesta-cli-stream-facts");
    TestMovieOptions options = TestMoviePreset("mp4");
    options.audio_codec.clear();
    options.width = 320;
    options.height = 180;
    options.frame_count = 60;
    MakeTestMovie(folder_ / "small.mp4", options);
    options.width = 1280;
    options.height = 720;
    options.rate_numerator = 10;
    options.frame_count = 20;
    MakeTestMovie(folder_ / "large.mp4", options);
    testing::CommandOutput("ffmpeg -nostdin -v error -y -i " + Quoted(folder_ / "small.mp4") + " -i " +
                           Quoted(folder_ / "large.mp4") + " -f lavfi -i sine=sample_rate=44100 -t 2 -map 0 -map 1 " +
                           "-map 2 -c:v copy -c:a flac " + Quoted(Movie()));
  }

  static fs::path Movie() { return folder_ / "two pictures.mkv"; }
};

TEST_F(StreamFactsCliTest, PlanAndPageDescribeTheStreamCaptured) {
  ASSERT_TRUE(fs::exists(Movie())) << "ffmpeg failed";
  // A player shows the first: both streams are default and Matroska states no bit rates.
  EXPECT_EQ(testing::CommandOutput("ffprobe -v error -select_streams v:0 -show_entries stream=width,height,bit_rate "
                                   "-of csv=p=0 " +
                                   Quoted(Movie())),
            "320,180,N/A\n");
  const auto plan = RunCli({"--plan", Movie().string()});
  ASSERT_EQ(plan.status, 0) << plan.err;
  EXPECT_NE(plan.out.find("  Streams:   VVA\n"), std::string::npos) << plan.out;
  EXPECT_NE(plan.out.find("  Video:     320x180, 30.00 fps, H.264\n"), std::string::npos) << plan.out;
  EXPECT_NE(plan.out.find("  Audio:     FLAC, 44.100 kHz, Mono\n"), std::string::npos) << plan.out;

  const auto run = RunCli({"--quiet", "--json", "--dir", out_.string(), "--every", "10%", Movie().string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const fs::path folder = out_ / "Index of two pictures";
  const std::string page = FileBytes(folder / "index.html");
  EXPECT_NE(page.find("Video: 320x180 - "), std::string::npos) << page;
  EXPECT_NE(page.find(" - 60 frame(s) - 30.00 FPS - H.264 Audio: FLAC - 44.100 KHz - Mono"), std::string::npos)
      << page;

  // At 30 frames a second each capture at position p shows frame p of the small stream.
  const auto report = nlohmann::json::parse(run.out)["files"][0];
  const auto& positions = report["schedule"]["positions"];
  const std::vector<fs::path> frames = testing::FrameImages(folder);
  ASSERT_EQ(frames.size(), positions.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(testing::FrameNumberIn(frames[i]), positions[i].get<std::int64_t>()) << frames[i];
  }
}

}  // namespace
}  // namespace kesta
