/*
 * The tests run whole movies through the renderer that writes one JPEG per capture and then look
 * at the folder beside the movie. The usual path is the same each time: copy a shared movie, build
 * settings, call RunRenderer with a step in thirtieths of a second, then compare counts, file
 * names and pictures. The other tests cover a file that cannot be written, a frame width of zero,
 * a source without a picture, and a renderer that composes frames but leaves no files.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "MovieRun.h"
#include "RenderTestSupport.h"
#include "render/FileRenderer.h"
#include "support/FrameOnScreen.h"

namespace kesta {
namespace fs = std::filesystem;
namespace {

// Builds the expected names in capture order, padded with zeros so that they also sort that way:
// root trip, number 3 and 2 digits give trip03.jpg. The digits must be enough for the highest
// number, because the subtraction is unsigned and would wrap to a huge length.
std::vector<std::string> Names(const std::string& root, std::int32_t count, std::int32_t digits) {
  std::vector<std::string> names;
  for (std::int32_t i = 0; i < count; ++i) {
    std::string number = std::to_string(i);
    names.push_back(root + std::string(digits - number.size(), '0') + number + ".jpg");
  }
  return names;
}

TEST(FileSequenceTest, EveryFrameIsTheScheduledOneAtTheOutputSize) {
  const struct {
    const char* preset;
    std::int32_t rate;
    std::int64_t frames;
    std::int32_t every;
    std::int32_t width, height;
    std::int32_t captures;
    // Follows from the number of captures, not from the last index: 10 captures are numbered 00 to
    // 09, although the highest number would fit in one digit.
    std::int32_t digits;
  } cases[] = {
      {"avi-mpeg4", 30, 120, 10, 320, 240, 12, 2},  // the movie's own size: copied as grabbed
      {"mp4", 25, 75, 9, 160, 120, 10, 2},         // 25 frames a second, scaled down
      {"avi-mpeg4", 30, 120, 40, 200, 300, 3, 1},   // stretched to a portrait size
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.preset + std::string(" ") + std::to_string(c.width));
    const fs::path made = SharedTestMovie("sequence", c.preset, c.frames, c.rate);
    // The extension comes from the shared movie, since the cases use different containers.
    const fs::path movie = MovieCopy(made, "sequence", "trip" + made.extension().string());
    RecordedEffects effects;
    TFileSource source;
    const TSettings settings =
        SettingsWith({{"IndexLocation", "0"}, {"Resampler", "1"}, {"OutputQuality", "1"},
                      {"FrameWidth", std::to_string(c.width)}, {"FrameHeight", std::to_string(c.height)}});
    const MovieRun run = RunRenderer(std::make_unique<TFileRenderer>(), source, movie, settings, c.every);
    ASSERT_EQ(run.Error, "");
    // Stops the case on a wrong count, because run.Positions is indexed up to c.captures below.
    ASSERT_EQ(run.FramesDone, c.captures);

    const fs::path folder = movie.parent_path() / "Index of trip";
    EXPECT_EQ(FileNamesIn(folder), Names("trip", c.captures, c.digits));
    for (std::int32_t k = 0; k < c.captures; ++k) {
      const Bitmap32 picture = ReadJpeg(folder / Names("trip", c.captures, c.digits)[k]);
      EXPECT_EQ(picture.Width(), c.width);
      EXPECT_EQ(picture.Height(), c.height);
      // Positions count thirtieths of a second, so they are first turned into the movie's own
      // frame number. At 30 frames a second the two are equal, at 25 they drift apart.
      EXPECT_EQ(ReadFrameNumber(picture), FrameOnScreenAtPosition(run.Positions[k], c.rate)) << "capture " << k;
    }
    EXPECT_EQ(run.Outcome.ResultPath, folder / "");
    EXPECT_EQ(effects.Traces, std::vector<std::string>{});
  }
}

TEST(FileSequenceTest, AFrameThatCannotBeWrittenIsRecordedAndTheRunGoesOnAside) {
  const fs::path movie = MovieCopy(SharedTestMovie("sequence", "avi-mpeg4", 120), "unwritable", "trip.avi");
  const fs::path folder = movie.parent_path() / "Index of trip";
  // A result from before already fills the usual folder. The incomplete new run must not replace
  // it or mix its files into it.
  fs::create_directories(folder);
  std::ofstream(folder / "earlier.jpg") << "an earlier result";
  TFileSource source;
  const TSettings settings = SettingsWith({{"IndexLocation", "0"}});
  // A folder where the fourth frame file should go, made while the run writes.
  const MovieRun run = RunRenderer(std::make_unique<TFileRenderer>(), source, movie, settings, 10,
                                   [](const TFrameRenderer& renderer, std::int32_t done) {
                                     // The folder takes the name before the fourth frame is due,
                                     // so the renderer cannot create a file there. It has to be
                                     // made during the run because the output folder is chosen by
                                     // the renderer.
                                     if (done == 2) fs::create_directory(renderer.Files().OutputFolder() / "trip03.jpg");
                                   });
  // A single file that fails does not end the run: the error text stays empty and all 12 frames
  // count as done, while 11 files are written and one failure is listed.
  EXPECT_EQ(run.Error, "");
  EXPECT_EQ(run.FramesDone, 12);
  const fs::path aside = movie.parent_path() / "Index of trip (failed)";
  EXPECT_EQ(run.Outcome.StoppedFolder, aside);
  ASSERT_EQ(run.Outcome.WriteFailures.size(), 1u);
  EXPECT_EQ(run.Outcome.WriteFailures[0].Path, aside / "trip03.jpg");
  EXPECT_EQ(run.Outcome.FilesWritten.size(), 11u);
  for (const std::string& name : Names("trip", 12, 2)) {
    // The blocked name exists too, but as a directory, so the test asks for a regular file and not
    // just for existence.
    EXPECT_EQ(fs::is_regular_file(aside / name), name != "trip03.jpg") << name;
  }
  // The earlier result is left as it was.
  EXPECT_EQ(FileNamesIn(folder), std::vector<std::string>{"earlier.jpg"});
}

// A width of 0 is raised to 1 and the run goes on without a trace. The height is not set and stays
// at the movie's 240, so the proportions are not kept.
TEST(FileSequenceTest, AFrameWidthOutsideItsLimitsIsBroughtWithinThem) {
  const fs::path movie = MovieCopy(SharedTestMovie("sequence", "avi-mpeg4", 120), "narrow_frame", "trip.avi");
  RecordedEffects effects;
  TFileSource source;
  const TSettings settings = SettingsWith({{"IndexLocation", "0"}, {"FrameWidth", "0"}});
  // 120 frames at a step of 60 give 2 captures, numbered with a single digit.
  const MovieRun run = RunRenderer(std::make_unique<TFileRenderer>(), source, movie, settings, 60);
  EXPECT_EQ(run.Error, "");
  EXPECT_EQ(run.FramesDone, 2);
  EXPECT_EQ(effects.Traces, std::vector<std::string>{});
  EXPECT_EQ(run.Driver->Bitmap()->Width(), 1);
  EXPECT_EQ(run.Driver->Bitmap()->Height(), 240);
  for (const std::string& name : Names("trip", 2, 1)) EXPECT_TRUE(fs::is_regular_file(run.Outcome.OutputFolder / name));
}

// A sound file has no size of its own to fall back on, so width and height are both given in the
// settings.
TEST(FileSequenceTest, WithoutAPictureTheFramesAreBlackAtTheOutputSize) {
  const fs::path movie = MovieCopy(SharedTestMovie("sound", "wav", 60), "sound", "song.wav");
  RecordedEffects effects;
  TFileSource source;
  const TSettings settings = SettingsWith({{"IndexLocation", "0"}, {"FrameWidth", "64"}, {"FrameHeight", "48"}});
  const MovieRun run = RunRenderer(std::make_unique<TFileRenderer>(), source, movie, settings, 5);
  ASSERT_EQ(run.Error, "");
  // The exact count does not matter, but with no frames at all the loop below would check nothing.
  ASSERT_GT(run.FramesDone, 0);
  const std::vector<std::string> names = FileNamesIn(movie.parent_path() / "Index of song");
  ASSERT_EQ(names.size(), static_cast<std::size_t>(run.FramesDone));  // every frame written
  for (const std::string& name : names) {
    const Bitmap32 picture = ReadJpeg(movie.parent_path() / "Index of song" / name);
    ASSERT_EQ(picture.Width(), 64);
    ASSERT_EQ(picture.Height(), 48);
    for (std::int32_t y = 0; y < 48; ++y) {
      for (std::int32_t x = 0; x < 64; ++x) ASSERT_LT(picture.Pixel(x, y) & 0xFFFFFF, 0x101010u) << name;
    }
  }
}

// This renderer goes through the same run but makes no files or folders, so the movie is still
// alone in its folder and there is no result path.
TEST(FileSequenceTest, TheComposingRendererWritesNothing) {
  const fs::path movie = MovieCopy(SharedTestMovie("sequence", "avi-mpeg4", 120), "compose", "trip.avi");
  RecordedEffects effects;
  TFileSource source;
  const TSettings settings = SettingsWith({{"IndexLocation", "0"}});
  const MovieRun run = RunRenderer(TFrameRenderer::CreateRenderer(kRendererThirdParty), source, movie, settings, 30);
  EXPECT_EQ(run.Error, "");
  EXPECT_EQ(run.FramesDone, 4);
  EXPECT_EQ(FileNamesIn(movie.parent_path()), std::vector<std::string>{"trip.avi"});
  EXPECT_TRUE(run.Outcome.ResultPath.empty());
  // The composed picture is handed over through the driver's bitmap, which after the run still
  // holds the last capture.
  EXPECT_EQ(ReadFrameNumber(*run.Driver->Bitmap()), run.Positions.back());
}

}  // namespace
}  // namespace kesta
