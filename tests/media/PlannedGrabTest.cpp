#include <gtest/gtest.h>

#include <optional>

#include "media/FrameGrabber.h"
#include "media/MovieInput.h"
#include "media/Timeline.h"
#include "support/MovieFolder.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace kesta {
namespace {

namespace fs = std::filesystem;
using testing::MovieFolder;

constexpr double kRate = 30;

// An H.264 movie with B-frames, some of which no other frame refers to.
fs::path MovieWithBFrames(const char* name) {
  TestMovieOptions options = TestMoviePreset("mp4");
  options.width = 160;
  options.height = 120;
  options.frame_count = 120;
  options.keyframe_interval = 120;
  options.b_frames = true;
  options.audio_codec.clear();
  return MovieFolder::Shared().Movie(name, options);
}

double Seconds(std::int64_t frame) { return static_cast<double>(frame) / kRate; }

struct Grabbing {
  MovieInput input;
  int stream;
  Timeline timeline;
  FrameGrabber grabber;

  explicit Grabbing(const fs::path& movie)
      : input(movie, nullptr),
        stream(av_find_best_stream(input.Context(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0)),
        timeline(input, input.Context()->streams[stream]),
        grabber(input, timeline, stream, 1) {}

  // The frame number the picture at this frame's time shows.
  std::int64_t Shown(std::int64_t frame, std::optional<std::int64_t> next = std::nullopt) {
    Bitmap32 picture;
    std::optional<double> next_seconds;
    if (next) next_seconds = Seconds(*next);
    if (!grabber.Grab(Seconds(frame), 160, 120, picture, next_seconds)) return -1;
    return ReadFrameNumber(picture);
  }
};

// Told the next planned frame, a grab leaves out frames between the two that
// no other frame refers to; every planned picture is still the frame on screen.
TEST(PlannedGrabTest, ThePlannedPicturesAreExactWithFewerFramesDecoded) {
  const fs::path movie = MovieWithBFrames("planned_bframes");
  ASSERT_TRUE(fs::is_regular_file(movie));
  Grabbing planned(movie);
  Grabbing unplanned(movie);
  for (std::int64_t frame = 0; frame < 120; frame += 9) {
    const std::int64_t next = frame + 9;
    EXPECT_EQ(planned.Shown(frame, next < 120 ? std::optional(next) : std::nullopt), frame);
    EXPECT_EQ(unplanned.Shown(frame), frame);
  }
  EXPECT_LT(planned.grabber.FramesDecoded(), unplanned.grabber.FramesDecoded());
}

// A grab outside the plan, among the frames left out on the way to the
// planned one, shows its own frame; the plan then goes on exactly.
TEST(PlannedGrabTest, AGrabAmongTheFramesLeftOutShowsItsOwnFrame) {
  const fs::path movie = MovieWithBFrames("planned_bframes");
  ASSERT_TRUE(fs::is_regular_file(movie));
  for (std::int64_t between = 31; between < 40; ++between) {
    SCOPED_TRACE(between);
    Grabbing grabbing(movie);
    EXPECT_EQ(grabbing.Shown(30, 40), 30);
    EXPECT_EQ(grabbing.Shown(between), between);
    EXPECT_EQ(grabbing.Shown(40, 50), 40);
    EXPECT_EQ(grabbing.Shown(50), 50);
  }
}

}  // namespace
}  // namespace kesta
