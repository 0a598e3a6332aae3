#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "media/Decoder.h"
#include "media/MovieInput.h"
#include "support/MovieFolder.h"

namespace kesta {
namespace {

using testing::MovieFolder;

// Threaded Theora decoding gives other pictures on each run; one thread
// gives the same ones. Other codecs keep the threads asked for.
TEST(DecoderThreadsTest, TheoraIsDecodedOnOneThreadOthersOnTheThreadsAskedFor) {
  const struct {
    const char* preset;
    int threads;
  } cases[] = {{"ogv", 1}, {"mp4", 4}, {"webm-vp9", 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.preset);
    MovieInput input(MovieFolder::Shared().Movie(c.preset), nullptr);
    const int stream = av_find_best_stream(input.Context(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    ASSERT_GE(stream, 0);
    const CodecContextPtr decoder = OpenDecoder(input.Context()->streams[stream], 4);
    EXPECT_EQ(decoder->thread_count, c.threads);
  }
}

}  // namespace
}  // namespace kesta
