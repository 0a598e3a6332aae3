#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "support/MovieFolder.h"
#include "core/CaptureSchedule.h"
#include "media/FileSource.h"

namespace kesta {
namespace {

using testing::MovieFolder;

struct Rate {
  std::int32_t num;
  std::int32_t den;
};

// The rates users' movies come at: web clips, film, PAL, NTSC, plain 30, and
// the high rates of cameras and games.
constexpr Rate kRates[] = {{15, 1}, {24000, 1001}, {25, 1}, {30000, 1001}, {30, 1}, {50, 1}, {60, 1}};

struct FrameCase {
  std::string preset;
  Rate rate;
  std::int32_t shown_width = 0;  // the shown size when it is not the stored one
  std::int32_t shown_height = 0;
};

void PrintTo(const FrameCase& c, std::ostream* out) { *out << c.preset << " at " << c.rate.num << "/" << c.rate.den; }

// Every container and codec the test movies come in, at every rate it can hold.
std::vector<FrameCase> FrameCases() {
  std::vector<FrameCase> cases;
  const auto all_rates = [&cases](const char* preset) {
    for (const Rate rate : kRates) cases.push_back({preset, rate});
  };
  for (const char* preset : {"avi-mpeg4", "avi-mjpeg", "avi-raw", "mp4", "mov", "wmv", "mkv-hevc", "webm-vp9",
                             "mp4-av1", "ts", "ogv", "flv"}) {
    all_rates(preset);
  }
  // MPEG-2 has a table of rates, and 15 is not in it. (A raw DV file is one
  // interleaved stream, which has no frames to grab.)
  for (const Rate rate : kRates) {
    if (rate.num != 15) cases.push_back({"mpg", rate});
  }
  // Variants of the containers above, at their own rates.
  cases.push_back({"phone", {30, 1}, 120, 160});
  cases.push_back({"dvd-wide", {25, 1}, 1024, 576});
  cases.push_back({"interlaced", {25, 1}});
  cases.push_back({"hdr", {30, 1}});
  cases.push_back({"mp4-vfr", {30, 1}});
  return cases;
}

// The frame on screen at position / 30 seconds, worked out exactly: the last
// frame k with k / rate <= position / 30, that is k = floor(position x num /
// (30 x den)), or the last frame past the end. A variable-rate movie is judged
// by when each of its frames really starts.
std::int64_t ExpectedFrame(std::int64_t position, const TestMovieOptions& movie) {
  if (movie.variable_rate) {
    std::int64_t frame = 0;
    while (frame + 1 < movie.Frames() && movie.FrameStart(frame + 1) * 30 <= static_cast<double>(position) + 1e-9) {
      ++frame;
    }
    return frame;
  }
  const std::int64_t frame = position * movie.rate_numerator / (30 * std::int64_t{movie.rate_denominator});
  return std::min(frame, movie.Frames() - 1);
}

class FileSourceFrameTest : public ::testing::TestWithParam<FrameCase> {};

// Every capture of an every-2-percent schedule over a movie of two seconds
// (positions one apart, so every phase between the movie's frames and the
// 30-a-second positions occurs) shows the frame on screen at its time, in
// schedule order and then backwards.
TEST_P(FileSourceFrameTest, EveryCaptureIsTheFrameOnScreen) {
  const FrameCase& c = GetParam();
  TestMovieOptions movie = TestMoviePreset(c.preset);
  movie.rate_numerator = c.rate.num;
  movie.rate_denominator = c.rate.den;
  movie.duration.reset();
  movie.frame_count = 2 * c.rate.num / c.rate.den;
  movie.keyframe_interval = std::min(movie.keyframe_interval, 12);
  const auto file = MovieFolder::Shared().Movie(
      c.preset + "_" + std::to_string(c.rate.num) + "_" + std::to_string(c.rate.den), movie);

  const std::int32_t width = c.shown_width > 0 ? c.shown_width : movie.width;
  const std::int32_t height = c.shown_height > 0 ? c.shown_height : movie.height;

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
    const std::int64_t expected = ExpectedFrame(position, movie);
    EXPECT_EQ(ReadFrameNumber(picture), expected) << "capture at position " << position;
    if (!movie.variable_rate) {
      // The frame the source says it delivered, and when that frame starts.
      const std::optional<ShownFrame> shown = source.LastShownFrame();
      ASSERT_TRUE(shown.has_value());
      EXPECT_EQ(shown->index, expected) << "capture at position " << position;
      EXPECT_NEAR(shown->start, static_cast<double>(expected) * movie.rate_denominator / movie.rate_numerator, 1e-9);
      EXPECT_FALSE(shown->past_readable_end);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Movies, FileSourceFrameTest, ::testing::ValuesIn(FrameCases()), [](const auto& info) {
  std::string name = info.param.preset + "_" + std::to_string(info.param.rate.num);
  if (info.param.rate.den != 1) name += "_" + std::to_string(info.param.rate.den);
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
