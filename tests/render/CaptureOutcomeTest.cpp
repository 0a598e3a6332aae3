#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "MovieRun.h"
#include "RenderTestSupport.h"
#include "media/FakeMediaDetector.h"
#include "render/IndexJob.h"

namespace kesta {
namespace fs = std::filesystem;
namespace {

// Indexes Movie through the job as both fronts do, with the settings given on
// top of a file sequence beside the movie that captures every Every frames from frame 0.
const IndexOutcome& Indexed(IndexJob& job, const fs::path& movie, std::vector<std::pair<std::string, std::string>> values,
                            std::int32_t every) {
  // The later of two values of a key counts: the test's own come after these.
  values.insert(values.begin(), {{"IndexLocation", "0"}, {"IndexEveryUnit", std::to_string(kUnitFrame)},
                               {"IndexEveryCount", std::to_string(every)}, {"AvoidIndexingStartEnd", "0"},
                               {"Renderer", "0"}, {"OutputQuality", "1"}});
  job.Open(movie, true, {});
  job.SetSettings(SettingsWith(values), {});
  job.Setup({});
  job.Run();
  return job.Outcome();
}

// The frame number each written picture shows, in the order written.
std::vector<std::int64_t> WrittenFrames(const IndexOutcome& outcome) {
  std::vector<std::int64_t> frames;
  for (const fs::path& file : outcome.FilesWritten) frames.push_back(ReadFrameNumber(ReadJpeg(file)));
  return frames;
}

// A capture whose picture cannot be decoded is recorded as not captured with
// the reason and left out of the files, in exact and in quick mode, whether the
// detector says why or only gives no picture; the captures after it show their
// own frames, never the picture before again.
TEST(CaptureOutcomeTest, AFailedGrabIsNotCapturedAndNeverThePreviousPicture) {
  const struct {
    const char* quick;
    bool with_reason;
    const char* reason;
  } cases[] = {
      {"0", true, "not captured: Invalid data found when processing input"},
      {"1", true, "not captured: Invalid data found when processing input"},
      // Named by the planned frame's time as frame counters show it.
      {"0", false, "not captured: no picture could be decoded at 00:00:01"},
      {"1", false, "not captured: no picture could be decoded at 00:00:01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("quick look ") + c.quick + (c.with_reason ? ", with a reason" : ", without"));
    const fs::path movie = MovieCopy(SharedTestMovie("outcome", "avi-mjpeg", 120),
                                     std::string("failed_grab_") + c.quick + (c.with_reason ? "r" : ""), "trip.avi");
    // Captures at frames 0, 20, ..., 100; the grab at frame 40 (1.333 s) fails.
    TFileSource source([&c] {
      return std::make_unique<testing::FailingGrabsDetector>(std::vector<double>{40.0 / 30}, 30, c.with_reason);
    });
    TKestaFrameRenderer driver;
    IndexJob job(source, driver);
    const IndexOutcome& outcome = Indexed(job, movie, {{"QuickLook", c.quick}}, 20);
    EXPECT_EQ(outcome.Error, "");
    ASSERT_EQ(outcome.Captures.size(), 6u);
    const CaptureRecord& failed = outcome.Captures[2];
    EXPECT_EQ(failed.NotCaptured.rfind(c.reason, 0), 0u) << failed.NotCaptured;
    EXPECT_FALSE(failed.Captured.has_value());
    EXPECT_EQ(outcome.PicturesCaptured, 5);
    EXPECT_NE(outcome.Warning.find(std::string("capture 3 of 6 ") + c.reason), std::string::npos) << outcome.Warning;
    // Every frame of an MJPEG movie is a keyframe: quick look shows the planned frames too.
    EXPECT_EQ(WrittenFrames(outcome), (std::vector<std::int64_t>{0, 20, 60, 80, 100}));
    EXPECT_EQ(outcome.FilesWritten.back().filename(), "trip4.jpg");
  }
}

// When the finished result cannot be put in place (a file of the user's took
// its name while the run went on), the run keeps its files as "(failed)" and
// the outcome names each of them there.
TEST(CaptureOutcomeTest, AfterAFailedFinalMoveEveryFileListedExists) {
  const fs::path movie = MovieCopy(SharedTestMovie("outcome", "avi-mjpeg", 120), "failed_move", "trip.avi");
  const fs::path result = movie.parent_path() / "Index of trip";
  TFileSource source;
  TKestaFrameRenderer driver;
  driver.SetOnProgress([&](TKestaFrameRenderer&, std::int32_t progress, std::int32_t) {
    if (progress == 1) std::ofstream(result) << "the user's own file";
  });
  IndexJob job(source, driver);
  const IndexOutcome& outcome = Indexed(job, movie, {}, 20);
  EXPECT_NE(outcome.Error, "");
  const fs::path failed = movie.parent_path() / "Index of trip (failed)";
  EXPECT_EQ(outcome.OutputFolder, failed);
  EXPECT_EQ(outcome.StoppedFolder, failed);
  ASSERT_EQ(outcome.FilesWritten.size(), 6u);
  for (const fs::path& file : outcome.FilesWritten) {
    EXPECT_EQ(file.parent_path(), failed) << file;
    EXPECT_TRUE(fs::is_regular_file(file)) << file;
  }
  std::ifstream kept(result);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "the user's own file");
}

// Captures that would show a picture captured already are left out: a clip
// shorter than its schedule and a one-picture input write each picture once,
// and the outcome counts the captures planned and the pictures written.
TEST(CaptureOutcomeTest, NoPictureIsCapturedTwice) {
  const struct {
    const char* name;
    const char* preset;
    std::int64_t frames;
    std::int32_t rate;
    const char* unit;
    std::int32_t planned;
  } inputs[] = {
      // 0.8 seconds asked for a capture every percent: 100 captures.
      {"short", "avi-mjpeg", 24, 30, "0", 100},
      {"one picture", "jpg", 1, 30, "0", 100},
      // 8 pictures at 10 a second, a capture every position (30 a second): each picture three times.
      {"slow", "avi-mjpeg", 8, 10, "3", 24},
  };
  for (const auto& input : inputs) {
    SCOPED_TRACE(input.name);
    const fs::path made = SharedTestMovie(std::string("short_") + input.preset, input.preset, input.frames, input.rate);
    const fs::path movie = MovieCopy(made, std::string("repeats_") + input.name, "clip" + made.extension().string());
    TFileSource source;
    TKestaFrameRenderer driver;
    IndexJob job(source, driver);
    const IndexOutcome& outcome = Indexed(job, movie, {{"IndexEveryUnit", input.unit}, {"IndexEveryCount", "1"}}, 1);
    EXPECT_EQ(outcome.Error, "");
    EXPECT_EQ(outcome.FrameTotal, input.planned);
    ASSERT_LE(outcome.Captures.size(), static_cast<std::size_t>(input.frames));
    EXPECT_EQ(outcome.Captures.size() + static_cast<std::size_t>(outcome.RepeatsLeftOut),
              static_cast<std::size_t>(input.planned));
    EXPECT_EQ(outcome.PicturesCaptured, static_cast<std::int32_t>(outcome.Captures.size()));
    // Each kept capture shows a frame of its own, and its file shows that frame.
    std::set<std::int64_t> frames;
    std::vector<std::int64_t> recorded;
    for (const CaptureRecord& capture : outcome.Captures) {
      ASSERT_TRUE(capture.Captured.has_value());
      EXPECT_TRUE(frames.insert(capture.Captured->index).second) << capture.Captured->index;
      recorded.push_back(capture.Captured->index);
    }
    EXPECT_EQ(WrittenFrames(outcome), recorded);
    // The slow clip's positions name every one of its pictures.
    if (input.rate == 10) {
      EXPECT_EQ(recorded, (std::vector<std::int64_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    }
  }
}

}  // namespace
}  // namespace kesta
