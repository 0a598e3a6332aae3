#include <gtest/gtest.h>

#include <map>
#include <string>

#include "MovieRun.h"
#include "RenderTestSupport.h"
#include "media/ConfinedDetector.h"
#include "media/SpanLayout.h"
#include "render/StagingFolder.h"
#include "support/MovieFolder.h"
#include "support/ScratchFolder.h"
#include "support/SettingsBuilder.h"

namespace kesta {
namespace fs = std::filesystem;
namespace {

// Every file of a folder and below, by its name there; not the mark that names
// the movie, whose copy differs from run to run here.
std::map<std::string, std::string> FilesIn(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.path().filename() == kOwnerMarkName) continue;
    files[fs::relative(entry.path(), folder).string()] = FileBytes(entry.path());
  }
  return files;
}

struct Case {
  const char* name;
  const char* preset;
  std::vector<TestMovieOptions::FlatStretch> flats;  // blank stretches, so grabs outside the plan come in between
  const char* quick_look;
};

// The same page decoded in this process, by one confined decoder and by four
// on spans of the captures (with grabs outside the plan while blank frames are
// skipped, and in quick look): the same files, byte for byte.
TEST(SpanDecodingTest, FourDecodersOneDecoderAndThisProcessWriteTheSameFiles) {
  const Case cases[] = {
      {"h264", "mp4", {}, "0"},
      {"h264_blank", "mp4", {{40, 70, 16}, {150, 175, 235}}, "0"},
      {"vp9_quick", "webm-vp9", {}, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestMovieOptions options = TestMoviePreset(c.preset);
    options.width = 160;
    options.height = 120;
    options.frame_count = 240;
    options.keyframe_interval = 25;
    options.flat_stretches = c.flats;
    const fs::path made = testing::MovieFolder::Shared().Movie(std::string("spans_") + c.name, options);
    const TSettings settings = SettingsWith({{"IndexLocation", "0"}, {"SkipBlankFrames", "1"},
                                             {"QuickLook", c.quick_look}, {"ActivateWatermark", "0"}});
    // Memory for four decoders that hold one picture each: spans of one capture, taken in turn.
    constexpr std::int64_t kTightMiB = 387;
    ASSERT_EQ(LayOutSpans(27, 4, kTightMiB << 20, 160 * 120 * 4, DecoderWorkingBytes(160 * 120)),
              (SpanLayout{4, 1, (kTightMiB << 20) / 4}));
    const std::pair<const char*, MediaDetectorFactory> decoders[] = {
        {"in_process", FFmpegDetectors(1)},
        {"one", ConfinedDetectors({1, kDefaultMovieLimits})},
        {"four", ConfinedDetectors({4, kDefaultMovieLimits})},
        {"four_holding_two", ConfinedDetectors({4, MovieLimits{std::chrono::seconds(600), kTightMiB}})},
    };
    std::map<std::string, std::string> expected;
    for (const auto& [name, factory] : decoders) {
      SCOPED_TRACE(name);
      const fs::path movie = MovieCopy(made, std::string("spans_") + c.name + "_" + name, "movie" + made.extension().string());
      TFileSource source(factory);
      const MovieRun run = RunRenderer(TFrameRenderer::CreateRenderer(kRendererHTMLIndexPage), source, movie, settings, 9);
      ASSERT_EQ(run.Error, "");
      ASSERT_EQ(run.FramesDone, 27);
      const std::map<std::string, std::string> files = FilesIn(run.Outcome.OutputFolder);
      ASSERT_GT(files.size(), 10u);  // frames (quick look leaves out repeated keyframes), thumbnails and the page
      if (expected.empty()) {
        expected = files;
      } else {
        EXPECT_TRUE(files == expected) << "the files differ from those decoded in this process";
      }
    }
  }
}

TEST(SpanLayoutTest, DecodersFollowTheCoresTheCapturesAndTheMemory) {
  constexpr std::int64_t MiB = 1 << 20;
  const std::int64_t hd = DecoderWorkingBytes(1920 * 1080);  // 155 MiB
  const struct {
    std::int32_t captures, cores;
    std::int64_t memory;
    std::int64_t picture;
    std::int64_t working;
    SpanLayout expected;
  } cases[] = {
      // 50 captures on 4 cores: four spans that fit at once, each decoder with a quarter of the memory.
      {50, 4, 2048 * MiB, 640 * 360 * 4, hd, {4, 13, 512 * MiB}},
      // A decoder for every 8 captures at most.
      {3, 8, 2048 * MiB, 640 * 360 * 4, hd, {1, 3, 2048 * MiB}},
      {17, 8, 2048 * MiB, 640 * 360 * 4, hd, {3, 6, 682 * MiB + 2 * MiB / 3}},
      // 1000 captures: spans of the 64 MiB of pictures a decoder holds at most, taken in turn.
      {1000, 4, 2048 * MiB, 1920 * 1080 * 4, hd, {4, 8, 512 * MiB}},
      // Spans taken in turn are of one length: two rounds of 125, not 218 and then 32 left to one decoder.
      {1000, 4, 2048 * MiB, 320 * 240 * 4, hd, {4, 125, 512 * MiB}},
      // Pictures of 8192 x 8192: one decoder with all the memory.
      {50, 4, 2048 * MiB, 64 * 64 * 4, DecoderWorkingBytes(8192 * 8192), {1, 50, 2048 * MiB}},
      // Without a limit the pictures held stay bounded all the same.
      {1000, 2, 0, 1920 * 1080 * 4, hd, {2, 8, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LayOutSpans(c.captures, c.cores, c.memory, c.picture, c.working), c.expected)
        << c.captures << " captures on " << c.cores << " cores";
  }
}

}  // namespace
}  // namespace kesta
