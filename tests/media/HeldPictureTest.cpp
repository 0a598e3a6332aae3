#include <gtest/gtest.h>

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

// A hundred grabs across a movie of few pictures (a still picture, a
// one-frame movie, a 0.8 s clip) decode and convert each picture once: a
// grab of the picture the grabber holds costs neither.
TEST(HeldPictureTest, EachPictureIsDecodedAndConvertedOnce) {
  const struct {
    const char* preset;
    std::int64_t frames;
  } cases[] = {{"jpg", 1}, {"mp4", 1}, {"mkv-hevc", 1}, {"mp4", 20}, {"ts", 20}};
  for (const auto& c : cases) {
    TestMovieOptions options = TestMoviePreset(c.preset);
    options.width = 160;
    options.height = 120;
    options.rate_numerator = 25;
    options.frame_count = c.frames;
    options.audio_codec.clear();
    const fs::path movie = MovieFolder::Shared().Movie(std::string("held_") + c.preset + std::to_string(c.frames), options);
    SCOPED_TRACE(movie);
    ASSERT_TRUE(fs::is_regular_file(movie));
    MovieInput input(movie, nullptr);
    const int stream = av_find_best_stream(input.Context(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    ASSERT_GE(stream, 0);
    const Timeline timeline(input, input.Context()->streams[stream]);
    FrameGrabber grabber(input, timeline, stream, 0);
    Bitmap32 picture;
    for (int k = 0; k < 100; ++k) {
      ASSERT_TRUE(grabber.Grab(0.8 * k / 100, 160, 120, picture));
      EXPECT_EQ(ReadFrameNumber(picture), std::min<std::int64_t>(c.frames - 1, 20 * k / 100));
    }
    EXPECT_LE(grabber.FramesDecoded(), c.frames + 1);  // the first picture is decoded once more to find time 0
    EXPECT_EQ(grabber.PicturesConverted(), c.frames);
  }
}

}  // namespace
}  // namespace kesta
