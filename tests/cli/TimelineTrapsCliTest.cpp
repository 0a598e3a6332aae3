#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "FrameInJpeg.h"
#include "Subprocess.h"
#include "support/ScratchFolder.h"
#include "support/TrapMovies.h"

namespace kesta {
namespace {
namespace fs = std::filesystem;
using testing::FrameAt;
using testing::FrameImages;
using testing::FrameNumberIn;
using testing::PlayedStarts;
using testing::ProbedTimes;
using testing::RunCli;
using testing::TrapMovie;
using testing::TrapMovies;

// Indexed every 5 percent, each movie with a trap of real recordings exits 0
// without a warning, its length is that of its pictures, and each capture's
// reported frame, time and picture are those of the frame a player shows at
// the capture's position (30 a second).
TEST(TimelineTrapsCliTest, EveryCaptureIsRightAndNoneIsWarnedAbout) {
  const fs::path out = FreshFolder("timeline-traps-cli");
  for (const TrapMovie& trap : TrapMovies()) {
    SCOPED_TRACE(trap.name);
    const fs::path movie = trap.make();
    const std::vector<double> raw = ProbedTimes(movie);
    ASSERT_GE(raw.size(), 2u) << "ffprobe failed";
    const std::vector<double> starts = PlayedStarts(raw);
    const auto result = RunCli({"--json", "--quiet", "--every", "5", "--dir", out.string(), movie.string()});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto file = nlohmann::json::parse(result.out)["files"][0];
    EXPECT_TRUE(file["warning"].is_null()) << file["warning"];
    const double spacing = starts.back() - starts[starts.size() - 2];
    EXPECT_NEAR(file["facts"]["DurationInSeconds"].get<double>(), starts.back() + spacing, spacing * 1.01);

    const auto positions = file["schedule"]["positions"].get<std::vector<std::int64_t>>();
    const auto frames = file["schedule"]["frames"].get<std::vector<std::int64_t>>();
    const auto times = file["schedule"]["times"].get<std::vector<double>>();
    ASSERT_EQ(frames.size(), positions.size());
    ASSERT_EQ(times.size(), positions.size());
    const std::vector<fs::path> images = FrameImages(out / ("Index of " + movie.stem().string()));
    ASSERT_EQ(images.size(), positions.size());
    const std::int64_t first_number = FrameNumberIn(images.front()) - frames.front();
    for (std::size_t k = 0; k < positions.size(); ++k) {
      SCOPED_TRACE(positions[k]);
      const std::size_t expected = FrameAt(starts, static_cast<double>(positions[k]) / 30);
      EXPECT_EQ(frames[k], static_cast<std::int64_t>(expected));
      EXPECT_NEAR(times[k], starts[expected], 1e-3);
      const std::int64_t number = trap.number ? trap.number(expected) : (first_number + static_cast<std::int64_t>(expected)) % 150;
      EXPECT_EQ(FrameNumberIn(images[k]), number);
    }
  }
}

}  // namespace
}  // namespace kesta
