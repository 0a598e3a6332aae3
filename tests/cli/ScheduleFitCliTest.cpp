#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "Subprocess.h"
#include "SuiteFolderTest.h"
#include "tools/TestMovie.h"

namespace kesta {
namespace {
namespace fs = std::filesystem;
using testing::RunCli;

// A 2-second movie (60 frames at 30 per second) under a name with a blank.
class ScheduleFitCliTest : public testing::SuiteFolderTest<ScheduleFitCliTest> {
protected:
  static void SetUpTestSuite() {
    MakeSuiteFolder("kesta-cli-schedule-fit");
    TestMovieOptions options = TestMoviePreset("avi-mpeg4");
    options.width = 160;
    options.height = 120;
    options.frame_count = 60;
    options.audio_codec.clear();
    MakeTestMovie(Movie(), options);
  }
  static fs::path Movie() { return folder_ / "two seconds.avi"; }
};

// A step that is not shorter than the whole movie falls back to every 5
// percent: 20 captures 3 frames apart (5 percent of 60 frames). The note names
// the movie, the step asked for and the movie's length.
TEST_F(ScheduleFitCliTest, AStepNotShorterThanTheMovieFallsBackToEveryFivePercent) {
  const struct {
    const char* every;
    bool fell_back;
    std::int32_t total, step;
    const char* note;
  } cases[] = {
      {"1m", true, 20, 3, "every 1 minute is not shorter than the movie (2 s); indexing every 5 percent"},
      {"2s", true, 20, 3, "every 2 seconds is not shorter than the movie (2 s); indexing every 5 percent"},
      {"60f", true, 20, 3, "every 60 frames is not shorter than the movie (2 s); indexing every 5 percent"},
      {"100", true, 20, 3, "every 100 percent is not shorter than the movie (2 s); indexing every 5 percent"},
      {"1s", false, 2, 30, nullptr},
      {"59f", false, 1, 60, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.every);
    const auto result = RunCli({"--plan", "--json", "--no-avoid", "--every", c.every, Movie().string()});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto schedule = nlohmann::json::parse(result.out)["files"][0]["schedule"];
    EXPECT_EQ(schedule["fell_back"], c.fell_back);
    EXPECT_EQ(schedule["FrameTotal"], c.total);
    std::vector<std::int64_t> expected;
    for (std::int32_t k = 0; k < c.total; ++k) expected.push_back(static_cast<std::int64_t>(k) * c.step);
    EXPECT_EQ(schedule["positions"].get<std::vector<std::int64_t>>(), expected);
    if (c.note != nullptr) {
      EXPECT_EQ(result.err, "kesta-cli: " + Movie().string() + ": " + c.note + "\n");
    } else {
      EXPECT_EQ(result.err, "");
    }
  }
}

// The text plan and a real run say the same as the plan's JSON.
TEST_F(ScheduleFitCliTest, PlanTextAndReportOfARunShowTheFallBack) {
  const auto plan = RunCli({"--plan", "--no-avoid", "--every", "1m", Movie().string()});
  ASSERT_EQ(plan.status, 0) << plan.err;
  EXPECT_NE(plan.out.find("Schedule:  20 captures, 3 frames apart, from frame 0; every 5 percent, as the schedule "
                          "asked for is not shorter than the movie\n"),
            std::string::npos)
      << plan.out;

  const auto run = RunCli({"--json", "--quiet", "--no-avoid", "--output", "files", "--every", "1m", "--dir",
                           out_.string(), Movie().string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto file = nlohmann::json::parse(run.out)["files"][0];
  EXPECT_EQ(file["schedule"]["fell_back"], true);
  EXPECT_EQ(file["schedule"]["frames"].size(), 20u);
  EXPECT_EQ(file["output"]["files"].size(), 20u);
}

}  // namespace
}  // namespace kesta
