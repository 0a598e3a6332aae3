#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "FrameInJpeg.h"
#include "Subprocess.h"
#include "graphics/JpegCodec.h"
#include "support/CutMovie.h"
#include "support/ScratchFolder.h"
#include "tools/TestMovie.h"

namespace kesta {
namespace {
namespace fs = std::filesystem;
using testing::RunCli;

using testing::FrameImages;
using testing::FrameNumberIn;

// A PAL movie of 4 seconds: 100 frames at 25 a second, 120 positions at 30.
TEST(MovieRateCliTest, TheReportNamesTheMoviesOwnFramesAndTheirStarts) {
  const fs::path folder = FreshFolder("movie-rate-cli");
  TestMovieOptions options = TestMoviePreset("avi-mpeg4");
  options.rate_numerator = 25;
  options.frame_count = 100;
  options.width = 160;
  options.height = 120;
  const fs::path movie = folder / "pal 25.avi";
  MakeTestMovie(movie, options);
  fs::create_directories(folder / "out");

  for (const bool plan : {true, false}) {
    SCOPED_TRACE(plan ? "plan" : "run");
    std::vector<std::string> args = {"--json", "--quiet", "--every", "5", "--dir", (folder / "out").string(),
                                     movie.string()};
    if (plan) args.insert(args.begin(), "--plan");
    const auto result = RunCli(args);
    ASSERT_EQ(result.status, 0) << result.err;
    const auto file = nlohmann::json::parse(result.out)["files"][0];
    EXPECT_EQ(file["facts"]["FrameCount"], 120);  // at 30 a second
    EXPECT_EQ(file["facts"]["MovieFrameCount"], 100);
    EXPECT_DOUBLE_EQ(file["facts"]["MovieFrameRate"].get<double>(), 25.0);
    EXPECT_TRUE(file["warning"].is_null());

    const auto positions = file["schedule"]["positions"].get<std::vector<std::int64_t>>();
    const auto frames = file["schedule"]["frames"].get<std::vector<std::int64_t>>();
    const auto times = file["schedule"]["times"].get<std::vector<double>>();
    ASSERT_EQ(frames.size(), positions.size());
    ASSERT_EQ(times.size(), positions.size());
    for (std::size_t k = 0; k < positions.size(); ++k) {
      // The frame on screen at position / 30 s is floor(position x 25 / 30); it starts at frame / 25 s.
      const std::int64_t expected = positions[k] * 25 / 30;
      EXPECT_EQ(frames[k], expected) << positions[k];
      EXPECT_NEAR(times[k], static_cast<double>(expected) / 25, 5e-4) << positions[k];
    }
    if (plan) continue;
    const std::vector<fs::path> images = FrameImages(folder / "out" / "Index of pal 25");
    ASSERT_EQ(images.size(), frames.size());
    for (std::size_t k = 0; k < images.size(); ++k) EXPECT_EQ(FrameNumberIn(images[k]), frames[k]) << images[k];
  }
}

// An MP4 whose index lies before its data opens though its second half is
// missing: the captures stop where the pictures end, the page says so, and the
// file counts as done with a warning: the batch exits 0.
TEST(MovieRateCliTest, AMovieCutInHalfKeepsTheCapturesBeforeTheCutAndIsReported) {
  const fs::path folder = FreshFolder("cut-movie-cli");
  const fs::path cut = folder / "cut #1.mp4";
  testing::MakeCutMovie(cut);
  fs::create_directories(folder / "out");

  const auto result = RunCli({"--json", "--quiet", "--every", "10", "--no-avoid", "--dir", (folder / "out").string(),
                              cut.string()});
  // A movie read in part is done, with its warning: nothing failed.
  EXPECT_EQ(result.status, 0) << result.err;
  const auto file = nlohmann::json::parse(result.out)["files"][0];
  const std::string warning = file["warning"].get<std::string>();
  EXPECT_TRUE(warning.starts_with("The movie could be read only up to 00:00:0")) << warning;
  EXPECT_NE(result.err.find(cut.string() + ": warning: " + warning), std::string::npos) << result.err;
  EXPECT_TRUE(file["error"].is_null());
  EXPECT_EQ(file["status"], "done with a warning");

  // Ten captures a second apart were planned; those made are all before the cut, each a different frame.
  const auto frames = file["schedule"]["frames"].get<std::vector<std::int64_t>>();
  EXPECT_GE(frames.size(), 2u);
  EXPECT_LT(frames.size(), 10u);
  const fs::path index = folder / "out" / "Index of cut #1";
  const std::vector<fs::path> images = FrameImages(index);
  ASSERT_EQ(images.size(), frames.size());
  std::set<std::int64_t> seen;
  for (std::size_t k = 0; k < images.size(); ++k) {
    EXPECT_EQ(FrameNumberIn(images[k]), frames[k]);
    // The capture just before the cut may find the frames next to it missing,
    // and shows the last frame before them.
    const std::int64_t on_screen = static_cast<std::int64_t>(k) * 25;
    if (k + 1 < images.size()) {
      EXPECT_EQ(frames[k], on_screen);
    }
    EXPECT_LE(frames[k], on_screen);
    seen.insert(frames[k]);
  }
  EXPECT_EQ(seen.size(), frames.size());
  // A last capture that shows an earlier frame than planned is named in the warning too.
  const std::int64_t planned_last = static_cast<std::int64_t>(frames.size() - 1) * 25;
  if (frames.back() != planned_last) {
    EXPECT_NE(warning.find("; capture " + std::to_string(frames.size()) + " of 10 shows frame " +
                           std::to_string(frames.back()) + ", not the planned frame " + std::to_string(planned_last)),
              std::string::npos)
        << warning;
  }
  // The page says up to where the movie could be read.
  const std::string page = FileBytes(index / "index.html");
  EXPECT_NE(page.find(warning.substr(0, warning.find(';'))), std::string::npos) << warning;
  std::size_t linked = 0;
  for (std::size_t at = page.find("tmb_"); at != std::string::npos; at = page.find("tmb_", at + 1)) ++linked;
  EXPECT_EQ(linked, images.size());
}

}  // namespace
}  // namespace kesta
