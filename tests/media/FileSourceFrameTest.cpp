#include <gtest/gtest.h>

#include <algorithm>

#include "support/MovieFolder.h"
#include "core/CaptureSchedule.h"
#include "media/FileSource.h"

namespace kesta {
namespace {

using testing::MovieFolder;

// The movie's own frame times, so variable-rate movies are judged by when
// each frame really starts.
std::int64_t FrameOnScreen(double seconds, const TestMovieOptions& movie) {
  std::int64_t frame = 0;
  while (frame + 1 < movie.Frames() && movie.FrameStart(frame + 1) <= seconds + 1e-6) ++frame;
  return frame;
}

struct FrameCase {
  const char* preset;
  std::int32_t rate;
  std::int64_t frames;
  std::int32_t shown_width = 0;  // the shown size when it is not the stored one
  std::int32_t shown_height = 0;
};

void PrintTo(const FrameCase& c, std::ostream* out) { *out << c.preset << " at " << c.rate << " fps"; }

class FileSourceFrameTest : public ::testing::TestWithParam<FrameCase> {};

// Every capture of an every-2-percent schedule shows the frame on screen at
// its time, in schedule order and then backwards.
TEST_P(FileSourceFrameTest, EveryCaptureIsTheFrameOnScreen) {
  TestMovieOptions movie = TestMoviePreset(GetParam().preset);
  movie.rate_numerator = GetParam().rate;
  movie.frame_count = GetParam().frames;
  const auto file = MovieFolder::Shared().Movie(std::string(GetParam().preset) + "_frames", movie);

  const std::int32_t width = GetParam().shown_width > 0 ? GetParam().shown_width : movie.width;
  const std::int32_t height = GetParam().shown_height > 0 ? GetParam().shown_height : movie.height;

  TFileSource source;
  source.SetFileName(file);
  ASSERT_EQ(source.FrameWidth(), width);
  ASSERT_EQ(source.FrameHeight(), height);
  CaptureSchedule schedule;
  schedule.FrameCount = source.FileInfo().FrameCount();
  schedule.Duration = source.FileInfo().DurationInSeconds();
  std::vector<std::int64_t> positions;
  for (std::int32_t k = 0; k < schedule.FrameTotal(); ++k) positions.push_back(schedule.Position(k));
  std::vector<std::int64_t> order = positions;
  order.insert(order.end(), positions.rbegin(), positions.rend());

  for (const std::int64_t position : order) {
    Bitmap32 picture;
    ASSERT_TRUE(source.GetFrameBitmap(picture, position)) << position;
    ASSERT_EQ(picture.Width(), width);
    ASSERT_EQ(picture.Height(), height);
    // The code reads only the right way up, so a picture on its side fails here.
    EXPECT_EQ(ReadFrameNumber(picture), FrameOnScreen(source.FrameToSeconds(position), movie))
        << "capture at frame " << position;
  }
}

INSTANTIATE_TEST_SUITE_P(Movies, FileSourceFrameTest,
                         ::testing::Values(FrameCase{"avi-mpeg4", 30, 240}, FrameCase{"mpg", 25, 200},
                                           FrameCase{"mp4", 24, 200}, FrameCase{"wmv", 30, 150},
                                           FrameCase{"mkv-hevc", 30, 150}, FrameCase{"webm-vp9", 30, 150},
                                           FrameCase{"mp4-av1", 24, 120}, FrameCase{"ts", 25, 125},
                                           FrameCase{"ogv", 30, 150}, FrameCase{"flv", 30, 150},
                                           FrameCase{"phone", 30, 150, 120, 160}, FrameCase{"hdr", 30, 90},
                                           FrameCase{"dvd-wide", 25, 75, 1024, 576},
                                           FrameCase{"interlaced", 25, 100}, FrameCase{"mp4-vfr", 30, 120}),
                         [](const auto& info) {
                           std::string name = info.param.preset;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

TEST(FileSourceFrameTest, TimePastTheEndGivesTheLastFrame) {
  const TestMovieOptions movie = TestMoviePreset("mp4");
  TFileSource source;
  source.SetFileName(MovieFolder::Shared().Movie("mp4"));
  Bitmap32 picture;
  ASSERT_TRUE(source.GrabBitmapAt(movie.width, movie.height, picture, 1000.0));
  EXPECT_EQ(ReadFrameNumber(picture), movie.Frames() - 1);
  ASSERT_TRUE(source.GrabBitmapAt(movie.width / 2, movie.height / 2, picture, 0.0));
  EXPECT_EQ(picture.Width(), movie.width / 2);
  EXPECT_EQ(ReadFrameNumber(picture), 0);
}

}  // namespace
}  // namespace kesta
