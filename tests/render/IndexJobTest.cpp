#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "MovieRun.h"
#include "RenderTestSupport.h"
#include "core/Error.h"
#include "media/FakeMediaDetector.h"
#include "render/IndexJob.h"

namespace kesta {
namespace fs = std::filesystem;
namespace {

// The FFmpeg detector, except that it reports the chosen frames as others
// further on, as a seek that landed elsewhere would.
class LandingElsewhere final : public testing::ForwardingDetector {
public:
  LandingElsewhere(std::set<std::int64_t> moved, std::int64_t by) : moved_(std::move(moved)), by_(by) {}

  std::optional<ShownFrame> LastShownFrame() const override {
    std::optional<ShownFrame> shown = ForwardingDetector::LastShownFrame();
    if (shown && moved_.contains(shown->index)) {
      shown->start += static_cast<double>(by_) / 30;
      shown->index += by_;
    }
    return shown;
  }

private:
  std::set<std::int64_t> moved_;
  std::int64_t by_;
};

IndexJobSetup InFolder(const fs::path& folder) {
  IndexJobSetup setup;
  setup.CustomFolder = folder;
  return setup;
}

// The outcome records, for each capture, the frame planned and the frame the
// decoded picture shows; a capture that shows another frame without moving off
// a blank one is named in the warning.
TEST(IndexJobTest, ACaptureShowingAnotherFrameIsRecordedAndNamed) {
  const fs::path movie = SharedTestMovie("job", "avi-mpeg4", 120);
  TFileSource source([] { return std::make_unique<LandingElsewhere>(std::set<std::int64_t>{40}, 7); });
  TKestaFrameRenderer driver;
  IndexJob job(source, driver);
  job.Open(movie, true, {});
  job.SetSettings(SettingsWith({{"IndexLocation", "5"}, {"IndexEveryUnit", std::to_string(kUnitFrame)},
                                {"IndexEveryCount", "20"}, {"AvoidIndexingStartEnd", "0"}, {"Renderer", "0"}}),
                  {});
  job.Setup(InFolder(FreshFolder("job-elsewhere")));
  job.Run();
  const IndexOutcome& outcome = job.Outcome();
  EXPECT_EQ(outcome.Error, "");
  ASSERT_EQ(outcome.Captures.size(), 6u);
  for (std::size_t k = 0; k < 6; ++k) {
    const CaptureRecord& capture = outcome.Captures[k];
    const std::int64_t planned = 20 * static_cast<std::int64_t>(k);
    EXPECT_EQ(capture.Position, planned);
    EXPECT_EQ(capture.Planned.index, planned);
    ASSERT_TRUE(capture.Captured.has_value());
    EXPECT_EQ(capture.Captured->index, planned == 40 ? 47 : planned);
    EXPECT_DOUBLE_EQ(capture.Captured->start, (planned == 40 ? 47.0 : static_cast<double>(planned)) / 30);
  }
  EXPECT_EQ(outcome.Warning, "capture 3 of 6 shows frame 47, not the planned frame 40");
}

// Both fronts refuse a file that cannot be read with the system's words, and the job says so in its outcome.
TEST(IndexJobTest, AFileThatCannotBeReadIsRefusedInTheSystemsWords) {
  const fs::path folder = FreshFolder("job-unreadable");
  const struct {
    fs::path File;
    const char* Reason;
  } cases[] = {{folder / "missing.avi", "No such file or directory"}, {folder, "Is a directory"}};
  for (const auto& c : cases) {
    TFileSource source;
    TKestaFrameRenderer driver;
    IndexJob job(source, driver);
    EXPECT_THROW(job.Open(c.File, true, {}), Error) << c.File;
    EXPECT_EQ(job.Outcome().Error, c.Reason) << c.File;
    EXPECT_FALSE(job.Outcome().Analysed) << c.File;
  }
}

}  // namespace
}  // namespace kesta
