/*
 * Runs TKestaFrameRenderer with a recording writer and checks the order of begin, write, progress
 * and end. The writer and the progress callback append to one shared text log, so a single
 * comparison covers both. The fixture starts from first-run settings; Use replaces values, Plan
 * turns the current settings and file info into an index plan, and MakeDriver wires the driver to
 * the log. A test changes settings and frame count before calling Plan, since the plan is computed
 * from them at that moment, then calls Setup and Execute in that order.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/Error.h"
#include "core/Format.h"
#include "core/Platform.h"
#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "media/FileSource.h"
#include "render/RendererBase.h"
#include "render/IndexPlan.h"
#include "render/IndexingDriver.h"

namespace kesta {
namespace {

// Records every call the driver makes; WriteFrame fails on one chosen frame.
class RecordingRenderer : public TFrameRenderer {
public:
  // The log is held by reference and must outlive the renderer. Captures are numbered from 0, so a
  // failing_frame of -1 matches none of them.
  RecordingRenderer(std::vector<std::string>& log, std::int32_t failing_frame)
      : log_(log), failing_frame_(failing_frame) {}

  void Begin() override { log_.push_back("begin"); }
  void WriteFrame(const FrameCapture& frame) override {
    // Throwing before the push means a failed frame leaves no write line in the log.
    if (frame.Capture == failing_frame_) throw Error("write failed");
    log_.push_back(FormatText("write %d@%d of %d", {frame.Capture, frame.Position, frame.Total}));
  }
  void EndRender(const std::string&) override { log_.push_back("end"); }

private:
  std::vector<std::string>& log_;
  std::int32_t failing_frame_;
};

class KestaFrameRendererTest : public testing::Test {
protected:
  // The baseline is 600 frames in 20 seconds, which is 30 frames a second. Some tests override the
  // frame count.
  KestaFrameRendererTest() {
    StoreFirstRunSettings(settings_);
    source_.FileInfo().SetFrameCount(600);
    source_.FileInfo().SetDurationInSeconds(20);
  }

  // Settings with some keys replaced.
  void Use(std::initializer_list<std::pair<std::string, std::string>> changes) {
    // The store is rebuilt entry by entry because a lookup answers with the first entry of a name,
    // so appending a second one would change nothing. Order and fallbacks are kept. A key that
    // settings_ does not hold is ignored, and repeated calls add up because the result replaces
    // settings_.
    TSettings changed;
    for (std::size_t i = 0; i < settings_.Names().size(); ++i) {
      std::string value = settings_.Values()[i];
      for (const auto& [key, text] : changes) {
        if (key == settings_.Names()[i]) value = text;
      }
      changed.Add(settings_.Names()[i], value, settings_.Fallbacks()[i]);
    }
    settings_ = changed;
  }

  std::unique_ptr<TKestaFrameRenderer> MakeDriver(std::int32_t failing_frame = -1) {
    // The factory notes the kind it is asked for but returns the recording writer whatever that
    // kind is. It captures the fixture, so the driver must not outlive the test.
    auto driver = std::make_unique<TKestaFrameRenderer>([this, failing_frame](std::int32_t kind) {
      kinds_.push_back(kind);
      return std::make_unique<RecordingRenderer>(log_, failing_frame);
    });
    driver->SetFont(font_);
    driver->SetSource(&source_);
    driver->SetOnProgress([this](TKestaFrameRenderer& sender, std::int32_t progress, std::int32_t from) {
      EXPECT_EQ(sender.FrameTotal(), from);
      log_.push_back(FormatText("progress %d/%d", {progress, from}));
    });
    return driver;
  }

  // Computed afresh on each call, so an earlier plan does not follow later changes to the settings
  // or the source.
  IndexPlan Plan() const { return PlanIndex(settings_, source_.FileInfo(), {}); }

  // Frame positions the writer was handed, from the log.
  std::vector<std::int64_t> WrittenPositions() const {
    std::vector<std::int64_t> positions;
    for (const std::string& line : log_) {
      // The rfind call with position 0 is a prefix test. Parsing starts after the '@' and stops at
      // the first character that is no digit: "write 2@200 of 5" gives 200.
      if (line.rfind("write", 0) == 0) positions.push_back(std::stoll(line.substr(line.find('@') + 1)));
    }
    return positions;
  }

  TSettings settings_;
  TFileSource source_;
  TCaptionFont font_;
  std::vector<std::string> log_;
  std::vector<std::int32_t> kinds_;
  IndexOutcome outcome_;
};

TEST_F(KestaFrameRendererTest, FiveFramesReportProgressThenEndTheRenderer) {
  Use({{"IndexEveryUnit", "3"}, {"IndexEveryCount", "100"}, {"AvoidIndexingStartEnd", "0"}});
  source_.FileInfo().SetFrameCount(500);
  auto driver = MakeDriver();
  driver->Setup(Plan());
  // Setup has already called the factory, exactly once, before Execute runs.
  EXPECT_EQ(kinds_, std::vector<std::int32_t>{1});
  int checks = 0;
  // This check would answer true on its sixth call. Five frames ask five times, so the run
  // completes, and the count below proves there is one check a frame and none after the last.
  driver->SetStopCheck([&checks] { return ++checks > 5; });
  driver->Execute(outcome_);
  // Each frame's report carries its index, from 0 to 4. The closing report carries the number of
  // frames done, 5, and comes before the renderer is ended.
  const std::vector<std::string> expected = {
      "begin",          "write 0@0 of 5",   "progress 0/5", "write 1@100 of 5", "progress 1/5",
      "write 2@200 of 5", "progress 2/5", "write 3@300 of 5", "progress 3/5", "write 4@400 of 5",
      "progress 4/5",   "progress 5/5",     "end"};
  EXPECT_EQ(log_, expected);
  EXPECT_EQ(checks, 5);
  EXPECT_FALSE(outcome_.Stopped);
  EXPECT_EQ(driver->FramesDone(), 5);
  EXPECT_EQ(outcome_.FramesDone, 5);
  // The outcome records each capture; the driver keeps the last frame it handed over.
  ASSERT_EQ(outcome_.Captures.size(), 5u);
  for (std::int32_t k = 0; k < 5; ++k) {
    EXPECT_EQ(outcome_.Captures[static_cast<std::size_t>(k)].Capture, k);
    EXPECT_EQ(outcome_.Captures[static_cast<std::size_t>(k)].Position, 100 * k);
  }
  ASSERT_NE(driver->LastFrame(), nullptr);
  EXPECT_EQ(driver->LastFrame()->Capture, 4);
  // The same address is expected: Bitmap gives the picture inside the last frame, not a copy of
  // it.
  EXPECT_EQ(driver->Bitmap(), &driver->LastFrame()->Picture);
}

TEST_F(KestaFrameRendererTest, FollowsTheScheduleWithAvoidance) {
  // 600 frames every 2 percent, 3 percent skipped at each end.
  auto driver = MakeDriver();
  driver->Setup(Plan());
  // The numbers fit together like this: 3 percent of 600 is 18 frames at each end, which leaves
  // 564; 2 percent of 564 is 11.28, cut to a step of 11. The 51 captures then run from 18 to 18 +
  // 50 * 11 = 568, short of the skipped tail that begins at 582.
  EXPECT_EQ(driver->FrameTotal(), 51);
  EXPECT_EQ(driver->CaptureStep(), 11);
  EXPECT_TRUE(driver->Schedule().AvoidStartEnd);
  driver->Execute(outcome_);
  const auto positions = WrittenPositions();
  ASSERT_EQ(positions.size(), 51u);
  EXPECT_EQ(positions.front(), 18);
  EXPECT_EQ(positions[1], 29);
  EXPECT_EQ(positions.back(), 568);
}

TEST_F(KestaFrameRendererTest, AnErrorInTheLoopStillEndsTheRenderer) {
  Use({{"IndexEveryUnit", "3"}, {"IndexEveryCount", "100"}, {"AvoidIndexingStartEnd", "0"}});
  source_.FileInfo().SetFrameCount(500);
  auto driver = MakeDriver(2);
  driver->Setup(Plan());
  EXPECT_THROW(
      {
        try {
          // The inner handler checks the message and throws again, so that EXPECT_THROW still sees
          // the exception and can check its type.
          driver->Execute(outcome_);
        } catch (const Error& error) {
          EXPECT_STREQ(error.what(), "write failed");
          throw;
        }
      },
      Error);
  // Frame 2 fails, so it has no write line. The "progress 2/5" here is the closing report with the
  // two frames done, and "end" still follows before the error leaves Execute.
  const std::vector<std::string> expected = {"begin",        "write 0@0 of 5", "progress 0/5", "write 1@100 of 5",
                                             "progress 1/5", "progress 2/5",   "end"};
  EXPECT_EQ(log_, expected);
}

TEST_F(KestaFrameRendererTest, AStopBetweenFramesKeepsTheFramesDone) {
  Use({{"IndexEveryUnit", "3"}, {"IndexEveryCount", "100"}, {"AvoidIndexingStartEnd", "0"}});
  source_.FileInfo().SetFrameCount(500);
  auto driver = MakeDriver();
  driver->Setup(Plan());
  int checks = 0;
  // The check is asked before a frame is written: true on the third call leaves frames 0 and 1
  // written and the third one untouched.
  driver->SetStopCheck([&checks] { return ++checks == 3; });
  EXPECT_NO_THROW(driver->Execute(outcome_));
  EXPECT_TRUE(outcome_.Stopped);
  // A stop closes the run as an error does, with a report of the frames done and then the end, but
  // nothing is thrown to the caller.
  EXPECT_EQ(std::vector<std::string>(log_.end() - 3, log_.end()),
            (std::vector<std::string>{"progress 1/5", "progress 2/5", "end"}));
  EXPECT_EQ(WrittenPositions(), (std::vector<std::int64_t>{0, 100}));
  EXPECT_EQ(driver->FramesDone(), 2);
}

TEST_F(KestaFrameRendererTest, AnErrorBeforeTheLoopEndsNothing) {
  class FailingBegin : public RecordingRenderer {
  public:
    using RecordingRenderer::RecordingRenderer;
    void Begin() override { throw Error("Cannot create: /x/"); }
  };
  // Built by hand because MakeDriver's factory makes only the plain recording writer. The progress
  // callback below writes to the same log, so an empty log shows that neither a report nor an end
  // was made.
  TKestaFrameRenderer driver([this](std::int32_t) { return std::make_unique<FailingBegin>(log_, -1); });
  driver.SetSource(&source_);
  driver.SetOnProgress([this](TKestaFrameRenderer&, std::int32_t, std::int32_t) { log_.push_back("progress"); });
  driver.Setup(Plan());
  EXPECT_THROW(driver.Execute(outcome_), Error);
  EXPECT_TRUE(log_.empty());
}

TEST_F(KestaFrameRendererTest, RandomShiftsComeFromTheInjectedGenerator) {
  Use({{"PickRandom", "1"}, {"AvoidIndexingStartEnd", "0"}, {"IndexEveryCount", "10"}});
  source_.FileInfo().SetFrameCount(3000);  // 10 captures, 300 frames apart
  std::vector<std::vector<std::int64_t>> runs;
  // Equal seeds must repeat the positions and a different seed must change them.
  for (std::uint64_t seed : {7u, 7u, 8u}) {
    // WrittenPositions reads the whole log, so lines of the previous run would be counted again.
    log_.clear();
    RandomGenerator random(seed);
    auto driver = MakeDriver();
    driver->SetRandomGenerator(random);
    driver->Setup(Plan());
    ASSERT_EQ(driver->CaptureStep(), 300);
    driver->Execute(outcome_);
    runs.push_back(WrittenPositions());
  }
  EXPECT_EQ(runs[0], runs[1]);
  EXPECT_NE(runs[0], runs[2]);
  for (const auto& positions : runs) {
    ASSERT_EQ(positions.size(), 10u);
    EXPECT_EQ(positions[0], 0);
    std::set<std::int64_t> offsets;
    for (std::size_t k = 1; k < positions.size(); ++k) {
      // Measures the shift from the regular slot: position 745 for k = 2 gives 745 - 600 = 145.
      // With shifts below half the step of 300, neighbouring captures stay in order and at least
      // 151 frames apart.
      const std::int64_t offset = positions[k] - 300 * static_cast<std::int64_t>(k);
      EXPECT_GE(offset, 0);
      EXPECT_LT(offset, 150);
      offsets.insert(offset);
    }
    EXPECT_GT(offsets.size(), 1u);  // the shift is drawn anew for each capture
  }
}

TEST_F(KestaFrameRendererTest, SettingsThatAreNoNumberFailThePlan) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Renderer", "html"}, {"Avoidance", "3%"}, {"IndexEveryCount", ""}, {"PickRandom", "yes"}};
  for (const auto& [key, text] : cases) {
    // Starts again from first-run values, because Use would otherwise keep the bad text of the
    // previous case and that could fail first.
    StoreFirstRunSettings(settings_);
    Use({{key, text}});
    try {
      Plan();
      ADD_FAILURE() << key << " was accepted";
    } catch (const Error& error) {
      EXPECT_EQ(std::string(error.what()), "'" + text + "' is not a valid integer value");
    }
  }
}

TEST_F(KestaFrameRendererTest, WithoutASourceOnlyTraces) {
  std::vector<std::string> traces;
  // The sink is replaced for the whole program, so the previous one is kept and put back before
  // the checks.
  const auto previous = SetDebugTraceSink([&traces](const std::string& line) { traces.push_back(line); });
  Use({{"IndexEveryUnit", "3"}, {"IndexEveryCount", "1"}});
  auto driver = MakeDriver();
  driver->SetSource(nullptr);
  driver->Setup(Plan());
  driver->Execute(outcome_);
  SetDebugTraceSink(previous);
  // The plan asks for a capture at every frame, yet the missing source is traced once, not once a
  // frame.
  EXPECT_EQ(traces, std::vector<std::string>{"Kesta.TKestaFrameRenderer.File Source not assigned in OpenSource()"});
  EXPECT_EQ(log_.back(), "end");
}

}  // namespace
}  // namespace kesta
