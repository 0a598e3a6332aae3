#include <gtest/gtest.h>

#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "support/MovieFolder.h"
#include "core/Format.h"
#include "media/FFmpegPtr.h"
#include "media/FileSource.h"
#include "media/ScaleToBitmap.h"

namespace kesta {
namespace {

using testing::MovieFolder;

// The stored size and the shown size differ when a movie is turned or its pixels are not square:
// "phone" is stored as 160x120 and shown as 120x160, and "dvd-wide" goes from 720x576 to 1024x576.
// An empty text means that the source has nothing to state.
struct TodaysFacts {
  const char* preset;
  const char* codec;
  const char* audio_format;
  const char* frame_rate;
  const char* frame_count;
  const char* frame_size;  // the stored size
  std::int32_t display_width, display_height;
};

// Two seconds at 30 frames a second unless the kind dictates otherwise.
const TodaysFacts kTodaysMovies[] = {
    {"mkv-hevc", "H.265 / HEVC", "FLAC", "30.00", "60", "160x120", 160, 120},
    {"webm-vp9", "VP9", "Opus", "30.00", "60", "160x120", 160, 120},
    {"mp4-av1", "AV1", "AAC", "30.00", "60", "160x120", 160, 120},
    {"ts", "H.264", "AAC", "30.00", "60", "160x120", 160, 120},
    {"ogv", "Theora", "", "30.00", "60", "160x120", 160, 120},
    {"flv", "Sorenson Spark (Flash Video)", "MPEG1 Layer-3", "30.00", "61", "160x120", 160, 120},
    {"phone", "H.264", "AAC", "30.00", "60", "160x120", 120, 160},
    {"dvd-wide", "MPEG-2 video", "MPEG1 Layer 1,2", "25.00", "25", "720x576", 1024, 576},
    {"hdr", "H.265 / HEVC", "", "30.00", "60", "160x120", 160, 120},
    {"mp4-vfr", "H.265 / HEVC", "", "40.45", "60", "160x120", 160, 120},  // 60 frames in 1.483 s
};

TEST(TodaysMoviesTest, CodecsRatesAndShownSizes) {
  // The expected rates are written with a point, and the separator may have been changed by a test
  // that ran earlier.
  SetDecimalSeparator('.');
  for (const TodaysFacts& m : kTodaysMovies) {
    SCOPED_TRACE(m.preset);
    TFileSource source;
    source.SetFileName(MovieFolder::Shared().Movie(m.preset));
    EXPECT_EQ(source.Facts().CodecText, m.codec);
    EXPECT_EQ(source.Facts().AudioFormatText, m.audio_format);
    EXPECT_EQ(source.Facts().FrameRateText, m.frame_rate);
    EXPECT_EQ(source.Facts().FrameCountText, m.frame_count);
    EXPECT_EQ(source.Facts().FrameSizeText, m.frame_size);
    EXPECT_EQ(source.FileInfo().DisplayWidth(), m.display_width);
    EXPECT_EQ(source.FileInfo().DisplayHeight(), m.display_height);
    // Captures are taken at the frame size, so it has to follow the shown size and not the stored
    // one.
    EXPECT_EQ(source.FrameWidth(), m.display_width);
    EXPECT_EQ(source.FrameHeight(), m.display_height);
  }
}

// An MP4's "mp4v" entry holds MPEG-1 and MPEG-2 video as well as MPEG-4
// Part 2: each is named by what it holds, not by the entry.
TEST(TodaysMoviesTest, MpegVideoInMp4IsNamedByItsCodec) {
  const struct {
    const char* encoder;
    const char* codec;
  } cases[] = {{"mpeg1video", "MPEG-1 video"}, {"mpeg2video", "MPEG-2 video"}, {"mpeg4", "MPEG-4 Part 2 video"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.encoder);
    TestMovieOptions options = TestMoviePreset("mp4");
    options.video_codec = c.encoder;
    options.pixel_format = "yuv420p";
    options.audio_codec.clear();
    options.frame_count = 10;
    TFileSource source;
    source.SetFileName(MovieFolder::Shared().Movie(std::string("mp4v_") + c.encoder, options));
    EXPECT_EQ(source.Facts().CodecText, c.codec);
    EXPECT_EQ(source.Facts().FrameCountText, "10");
  }
}

// Luma of a pixel, 0 to 255.
double Luma(std::uint32_t argb) {
  // The weights add up to 1, so white gives 255 and black 0; the alpha bits are ignored.
  return 0.299 * ((argb >> 16) & 0xFF) + 0.587 * ((argb >> 8) & 0xFF) + 0.114 * (argb & 0xFF);
}

// How much neighbouring rows differ beyond what their neighbours on both
// sides explain: high where two fields of different moments interleave.
double Combing(const Bitmap32& picture) {
  double sum = 0;
  // Only the lower half is measured, and the limits keep the rows above and below inside the
  // picture.
  for (int y = picture.Height() / 2; y + 1 < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      const double above = Luma(picture.Pixel(x, y - 1)), here = Luma(picture.Pixel(x, y));
      const double below = Luma(picture.Pixel(x, y + 1));
      // Rows of 0, 100, 0 add 100. A smooth ramp of 0, 50, 100 and a plain edge of 0, 100, 100 add
      // nothing, because the difference between the outer rows is taken off.
      sum += std::max(0.0, std::abs(here - (above + below) / 2) - std::abs(above - below) / 2);
    }
  }
  return sum / (picture.Width() * (picture.Height() / 2));
}

// The frame as a plain decoder gives it, with no filtering.
Bitmap32 PlainDecode(const std::filesystem::path& file, int frame_number) {
  AVFormatContext* raw = nullptr;
  // FFmpeg frees the context itself when opening fails, so the owning pointer takes it only after
  // success.
  if (avformat_open_input(&raw, file.c_str(), nullptr, nullptr) < 0) return {};
  FormatContextPtr format(raw);
  avformat_find_stream_info(format.get(), nullptr);
  const int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const AVStream* stream = format->streams[index];
  CodecContextPtr decoder(avcodec_alloc_context3(avcodec_find_decoder(stream->codecpar->codec_id)));
  avcodec_parameters_to_context(decoder.get(), stream->codecpar);
  avcodec_open2(decoder.get(), nullptr, nullptr);
  PacketPtr packet = NewPacket();
  FramePtr frame = NewFrame();
  int decoded = 0;
  while (av_read_frame(format.get(), packet.get()) >= 0) {
    if (packet->stream_index == index) avcodec_send_packet(decoder.get(), packet.get());
    av_packet_unref(packet.get());
    // A packet may give no frame or several, so the decoder is emptied after each one. Frames come
    // out in display order and are counted from 0, whether or not they are the one wanted.
    while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
      if (decoded++ != frame_number) continue;
      Bitmap32 picture(frame->width, frame->height);
      // Both sizes are the same, so only the pixel format is converted and the rows are not
      // blended, which would soften the combing.
      SwsContextPtr scaler(sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                          frame->width, frame->height, AV_PIX_FMT_RGB32, SWS_POINT, nullptr, nullptr,
                                          nullptr));
      ScaleToBitmap(scaler.get(), frame->data, frame->linesize, frame->height, picture);
      return picture;
    }
  }
  // A number that was not reached gives an empty picture.
  return {};
}

TEST(TodaysMoviesTest, InterlacedFramesShowNoCombing) {
  const auto file = MovieFolder::Shared().Movie("interlaced");
  TFileSource source;
  source.SetFileName(file);
  for (const std::int64_t position : {6, 18}) {  // frames 5 and 15 at 25 a second
    SCOPED_TRACE(position);
    Bitmap32 capture;
    ASSERT_TRUE(source.GetFrameBitmap(capture, position));
    const std::int64_t frame = ReadFrameNumber(capture);
    // Positions count at 30 a second and the movie runs at 25, so 6 * 25 / 30 = 5 and 18 * 25 / 30
    // = 15.
    EXPECT_EQ(frame, position * 25 / 30);
    // Decodes the frame number read from the capture, so both measurements are of the same moment.
    const Bitmap32 woven = PlainDecode(file, static_cast<int>(frame));
    ASSERT_EQ(woven.Width(), capture.Width());
    // The fields as stored comb; the capture does not.
    EXPECT_GT(Combing(woven), 2.0);
    EXPECT_LT(Combing(capture), 0.5);
  }
}

// Mean luma and mean colourfulness (distance of red, green and blue from their mean).
struct Look {
  double brightness = 0;
  double colourfulness = 0;
};

Look LookOf(const Bitmap32& picture) {
  Look look;
  for (int y = 0; y < picture.Height(); ++y) {
    for (const std::uint32_t pixel : picture.Row(y)) {
      const double r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
      const double mean = (r + g + b) / 3;
      look.brightness += Luma(pixel);
      // A grey pixel adds 0. Pure red has a mean of 85 and distances of 170, 85 and 85, which add
      // about 113.
      look.colourfulness += (std::abs(r - mean) + std::abs(g - mean) + std::abs(b - mean)) / 3;
    }
  }
  const double count = static_cast<double>(picture.Width()) * picture.Height();
  look.brightness /= count;
  look.colourfulness /= count;
  return look;
}

TEST(TodaysMoviesTest, HdrFramesLookLikeTheirSdrSource) {
  const TestMovieOptions movie = TestMoviePreset("hdr");
  const auto file = MovieFolder::Shared().Movie("hdr");
  TFileSource source;
  source.SetFileName(file);
  for (const std::int64_t position : {10, 45}) {
    SCOPED_TRACE(position);
    Bitmap32 capture;
    ASSERT_TRUE(source.GetFrameBitmap(capture, position));
    // Brightness and colour vary with the picture, so the comparison means something only if the
    // capture is exactly this frame.
    ASSERT_EQ(ReadFrameNumber(capture), position);
    // The reference is the drawn test picture itself, before any encoding.
    const Look sdr = LookOf(TestFramePicture(position, movie.width, movie.height));
    const Look mapped = LookOf(capture);
    const Look unmapped = LookOf(PlainDecode(file, static_cast<int>(position)));
    EXPECT_NEAR(mapped.brightness, sdr.brightness, 0.05 * sdr.brightness);
    EXPECT_NEAR(mapped.colourfulness, sdr.colourfulness, 0.1 * sdr.colourfulness);
    // Shown as it is stored, the picture is grey and washed out.
    EXPECT_LT(unmapped.colourfulness, 0.6 * sdr.colourfulness);
    EXPECT_LT(unmapped.brightness, 0.9 * sdr.brightness);
  }
}

}  // namespace
}  // namespace kesta
