/*
 * Checks the test movie generator by reading its output back. Movies are written into a folder of
 * the running test and decoded by DecodeMovie, and their streams are compared with tables. The
 * number drawn in each picture must equal the picture's position, which exposes lost, repeated or
 * reordered frames; only the HDR preset is excused from this. The frame code is also tested alone:
 * pictures from TestFramePicture are shrunk, stretched and compressed before ReadFrameNumber reads
 * them, and damaged or unrelated pictures must read as -1.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <numeric>
#include <random>
#include <string>

#include "MovieDecoder.h"
#include "core/Error.h"
#include "media/PictureTurn.h"
#include "tools/TestMovie.h"

namespace kesta {
namespace {

namespace fs = std::filesystem;
using testing::DecodeMovie;
using testing::JpegRoundTrip;
using testing::Lanczos;
using testing::MovieFacts;

// A folder named after the running test and the process id, removed with the object. It must be
// created inside a test, because GoogleTest has no current test info elsewhere.
class TempFolder {
public:
  TempFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = fs::temp_directory_path() / ("kesta-tools-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
    fs::create_directories(path_);
  }
  ~TempFolder() { fs::remove_all(path_); }
  const fs::path& Path() const { return path_; }

private:
  fs::path path_;
};

// Packs four characters into a codec tag with the first one in the lowest byte, as FFmpeg does:
// "avc1" becomes 0x31637661. The array size of 5 counts the terminating zero, so text of another
// length does not compile.
constexpr std::uint32_t Tag(const char (&text)[5]) {
  return static_cast<std::uint32_t>(text[0]) | static_cast<std::uint32_t>(text[1]) << 8 |
         static_cast<std::uint32_t>(text[2]) << 16 | static_cast<std::uint32_t>(text[3]) << 24;
}

// A box filter that averages each factor x factor block: what a thumbnail of exactly 1/factor is.
Bitmap32 BoxDownscale(const Bitmap32& picture, int factor) {
  // Integer division drops columns and rows that do not fill a block: a width of 722 with factor 4
  // gives 180 and ignores the last two columns.
  Bitmap32 result(picture.Width() / factor, picture.Height() / factor);
  for (int y = 0; y < result.Height(); ++y) {
    for (int x = 0; x < result.Width(); ++x) {
      std::uint32_t sum[3] = {};
      for (int dy = 0; dy < factor; ++dy) {
        for (int dx = 0; dx < factor; ++dx) {
          const std::uint32_t p = picture.Pixel(x * factor + dx, y * factor + dy);
          sum[0] += (p >> 16) & 0xFF;
          sum[1] += (p >> 8) & 0xFF;
          sum[2] += p & 0xFF;
        }
      }
      // The average is cut, not rounded. With factor 4 each sum covers 16 pixels and reaches at
      // most 16 x 255 = 4080, far from overflowing.
      const std::uint32_t n = static_cast<std::uint32_t>(factor * factor);
      result.SetPixel(x, y, 0xFF000000u | (sum[0] / n) << 16 | (sum[1] / n) << 8 | (sum[2] / n));
    }
  }
  return result;
}

// Starts from a working preset and lets the caller alter it, so that a failure case differs from a
// good movie only in what it changes.
TestMovieOptions Changed(const char* preset, const std::function<void(TestMovieOptions&)>& change) {
  TestMovieOptions options = TestMoviePreset(preset);
  change(options);
  return options;
}

// What DecodeMovie must find in one preset's movie. Rows without video leave the picture fields at
// zero, and those are not compared, since no video stream turns up.
struct PresetCase {
  const char* preset;
  const char* format;
  const char* video_codec;  // "" for audio only
  std::uint32_t video_tag;
  // A rate of 0 skips the rate check, as for the still picture and the movie with variable frame
  // times.
  int width, height, rate;
  std::int64_t frames;
  // In stream order, one entry per audio stream; an empty list demands that there is none.
  std::vector<std::string> audio_codecs;
  int sample_rate;
  int quarter_turns = 0;     // clockwise quarter turns that show the stored pictures upright
  bool plain_codes = true;   // the codes read from plainly converted pictures (not so for PQ values)
};

// Rows that stop early take the defaults of the last two fields; only "phone" and "hdr" set them.
const PresetCase kPresetCases[] = {
    {"avi-mpeg4", "avi", "mpeg4", Tag("XVID"), 320, 240, 30, 90, {"pcm_s16le"}, 44100},
    {"avi-mjpeg", "avi", "mjpeg", Tag("MJPG"), 320, 240, 30, 90, {"pcm_s16le"}, 44100},
    {"avi-raw", "avi", "rawvideo", 0, 320, 240, 30, 90, {"pcm_s16le"}, 44100},
    {"mpg", "mpeg", "mpeg2video", 0, 320, 240, 30, 90, {"mp2"}, 44100},
    {"mp4", "mov,mp4,m4a,3gp,3g2,mj2", "h264", Tag("avc1"), 320, 240, 30, 90, {"aac"}, 44100},
    {"mov", "mov,mp4,m4a,3gp,3g2,mj2", "h264", Tag("avc1"), 320, 240, 30, 90, {"aac"}, 44100},
    {"wmv", "asf", "wmv2", Tag("WMV2"), 320, 240, 30, 90, {"wmav2"}, 44100},
    {"dv", "dv", "dvvideo", 0, 720, 576, 25, 50, {"pcm_s16le"}, 48000},
    {"wav", "wav", "", 0, 0, 0, 0, 0, {"pcm_s16le"}, 44100},
    {"mp3", "mp3", "", 0, 0, 0, 0, 0, {"mp3"}, 44100},
    {"jpg", "image2", "mjpeg", 0, 320, 240, 0, 1, {}, 0},
    {"two-audio", "avi", "mpeg4", Tag("XVID"), 320, 240, 30, 90, {"mp3", "mp3"}, 44100},
    {"mkv-hevc", "matroska,webm", "hevc", 0, 160, 120, 30, 60, {"flac"}, 44100},
    {"webm-vp9", "matroska,webm", "vp9", 0, 160, 120, 30, 60, {"opus"}, 48000},
    {"mp4-av1", "mov,mp4,m4a,3gp,3g2,mj2", "av1", Tag("av01"), 160, 120, 30, 60, {"aac"}, 44100},
    {"ts", "mpegts", "h264", 27, 160, 120, 30, 60, {"aac"}, 44100},
    {"ogv", "ogg", "theora", 0, 160, 120, 30, 60, {}, 0},
    {"flv", "flv", "flv1", 0, 160, 120, 30, 60, {"mp3"}, 44100},
    {"phone", "mov,mp4,m4a,3gp,3g2,mj2", "h264", Tag("avc1"), 160, 120, 30, 60, {"aac"}, 44100, 1},
    {"dvd-wide", "mpeg", "mpeg2video", 0, 720, 576, 25, 25, {"mp2"}, 48000},
    {"interlaced", "mpeg", "mpeg2video", 0, 320, 240, 25, 25, {}, 0},
    {"hdr", "matroska,webm", "hevc", 0, 160, 120, 30, 60, {}, 0, 0, false},
    {"mp4-vfr", "mov,mp4,m4a,3gp,3g2,mj2", "hevc", Tag("hev1"), 160, 120, 0, 60, {}, 0},  // no one rate
};

TEST(TestMovieTest, EveryPresetWritesItsCodecsAndNumbersEveryFrame) {
  TempFolder folder;
  // A preset added to the generator without a row here fails at this count.
  EXPECT_EQ(TestMoviePresetNames().size(), std::size(kPresetCases));
  for (const PresetCase& c : kPresetCases) {
    SCOPED_TRACE(c.preset);
    const TestMovieOptions options = TestMoviePreset(c.preset);
    // Presets with the same extension share this path, so a later movie is written over an earlier
    // one.
    const fs::path file = folder.Path() / (std::string("movie.") + options.extension);
    MakeTestMovie(file, options);

    std::vector<std::int64_t> numbers;
    const MovieFacts movie = DecodeMovie(file, [&](const Bitmap32& frame) {
      // The code can only be read upright, so the stored picture is turned first: once clockwise
      // for "phone", not at all for the others.
      numbers.push_back(ReadFrameNumber(Turned(frame, ClockwiseTurn(c.quarter_turns))));
    });
    EXPECT_EQ(movie.format, c.format);
    std::vector<std::string> audio_codecs;
    for (const auto& stream : movie.streams) {
      if (stream.type == "video") {
        EXPECT_EQ(stream.codec, c.video_codec);
        EXPECT_EQ(stream.tag, c.video_tag);
        EXPECT_EQ(stream.width, c.width);
        EXPECT_EQ(stream.height, c.height);
        if (c.rate > 0) {
          // Multiplied out instead of divided, so an unreduced fraction passes as well: 60/2
          // matches a rate of 30 because 60 = 30 x 2.
          EXPECT_EQ(stream.rate_numerator, c.rate * stream.rate_denominator);
        }
      } else {
        audio_codecs.push_back(stream.codec);
        EXPECT_EQ(stream.sample_rate, c.sample_rate);
        EXPECT_EQ(stream.channels, 2);
        // The tone lasts as long as the movie, give or take the codec's frames and priming.
        EXPECT_NEAR(static_cast<double>(stream.samples), options.Seconds() * c.sample_rate, 4096);
      }
    }
    EXPECT_EQ(audio_codecs, c.audio_codecs);
    EXPECT_EQ(movie.frames, c.frames);
    // The numbers 0 to frames - 1 in order. For audio-only presets this is empty, as is the list
    // of numbers read.
    std::vector<std::int64_t> expected(static_cast<std::size_t>(c.frames));
    std::iota(expected.begin(), expected.end(), 0);
    // For HDR the frames are still counted above, but the numbers read from them are not compared.
    if (c.plain_codes) {
      EXPECT_EQ(numbers, expected);
    }
  }
}

// Turned, wide, interlaced and HDR movies carry what players read to show them.
TEST(TestMovieTest, PicturePropertiesOfTodaysPresets) {
  TempFolder folder;
  const struct {
    const char* preset;
    const char* pixel_format;
    const char* transfer;
    const char* field_order;
    int aspect_numerator, aspect_denominator;
    double rotation;
  } cases[] = {
      {"phone", "yuv420p", "unknown", "progressive", 0, 1, -90},  // FFmpeg counts clockwise turns negative
      {"dvd-wide", "yuv420p", "unknown", "progressive", 64, 45, 0},
      {"interlaced", "yuv420p", "unknown", "tt", 1, 1, 0},
      {"hdr", "yuv420p10le", "smpte2084", "unknown", 0, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.preset);
    const TestMovieOptions options = TestMoviePreset(c.preset);
    const fs::path file = folder.Path() / (std::string("movie.") + options.extension);
    MakeTestMovie(file, options);
    const MovieFacts movie = DecodeMovie(file);
    // Expects the video stream first, also where the movie has sound; at() throws if there is no
    // stream at all.
    const auto& video = movie.streams.at(0);
    EXPECT_EQ(video.pixel_format, c.pixel_format);
    EXPECT_EQ(video.transfer, c.transfer);
    EXPECT_EQ(video.field_order, c.field_order);
    // Compares the ratios by cross-multiplying, so 128/90 would equal 64/45. An expected 0/1
    // demands a numerator of 0, which is FFmpeg's unknown ratio.
    EXPECT_EQ(video.aspect_numerator * c.aspect_denominator, c.aspect_numerator * video.aspect_denominator);
    EXPECT_EQ(video.rotation, c.rotation);
  }
}

TEST(TestMovieTest, OptionsChangeSizeRateLengthAndStreams) {
  TempFolder folder;
  TestMovieOptions options = TestMoviePreset("mp4");
  options.width = 176;
  options.height = 144;
  options.rate_numerator = 30000;
  options.rate_denominator = 1001;
  options.duration = 2.0;
  options.audio_streams = 0;
  options.keyframe_interval = 12;
  // The spaces, the "#", the "%d" and the non-ASCII letter must be taken literally, by the writer
  // as well as by the reader.
  const fs::path file = folder.Path() / "custom file #1 %d é.mp4";
  MakeTestMovie(file, options);

  std::int64_t wrong = 0, index = 0;
  // Adds one for each picture whose number differs from its position, so a single comparison with
  // 0 covers the whole movie.
  const MovieFacts movie =
      DecodeMovie(file, [&](const Bitmap32& frame) { wrong += ReadFrameNumber(frame) != index++; });
  ASSERT_EQ(movie.streams.size(), 1u);
  EXPECT_EQ(movie.streams[0].width, 176);
  EXPECT_EQ(movie.streams[0].height, 144);
  EXPECT_EQ(movie.streams[0].rate_numerator, 30000);
  EXPECT_EQ(movie.streams[0].rate_denominator, 1001);
  EXPECT_EQ(movie.frames, 60);  // 2 s x 29.97 = 59.94, rounded
  EXPECT_EQ(wrong, 0);
}

TEST(TestMovieTest, FailuresNameTheCauseAndLeaveNoFile) {
  TempFolder folder;
  // Each case breaks one option. In the last one, numbering from 0 means that kMaxTestFrameNumber
  // + 1 frames end exactly on the largest number, and one more goes past it.
  const struct {
    const char* what;
    TestMovieOptions options;
    const char* message;
  } cases[] = {
      {"unknown encoder", Changed("avi-mpeg4", [](auto& o) { o.video_codec = "no-such-codec"; }),
       "No encoder named 'no-such-codec'"},
      {"size the encoder refuses", Changed("dv", [](auto& o) { o.width = 320; }), "dvvideo"},
      {"no streams", Changed("wav", [](auto& o) { o.audio_codec = ""; }), "needs a video or an audio"},
      {"too many frames", Changed("avi-raw", [](auto& o) { o.frame_count = kMaxTestFrameNumber + 2; }),
       "1 to 1048576 frames"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = folder.Path() / "failed.avi";
    // Caught by hand rather than with EXPECT_THROW because the message is checked too.
    try {
      MakeTestMovie(file, c.options);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_THAT(e.what(), ::testing::HasSubstr(c.message));
    }
    // A failed attempt must not leave a partial movie; the next case also uses this path.
    EXPECT_FALSE(fs::exists(file));
  }
  EXPECT_THROW(MakeTestMovie(folder.Path() / "movie.unknown-extension", TestMovieOptions{}), Error);
  EXPECT_THROW(TestMoviePreset("avi-nothing"), Error);
}

TEST(FrameCodeTest, SurvivesResamplingStretchingAndJpeg) {
  const struct {
    int width, height;
    const char* how;
  } sources[] = {{320, 240, ""}, {720, 576, ""}, {1920, 1080, ""}, {176, 144, ""}};
  // Covers the smallest numbers, the largest one and values with high bits set: 1 << 17 is 131072,
  // and the one after it 143417.
  for (const std::int64_t frame : {std::int64_t{0}, std::int64_t{1}, std::int64_t{4321}, std::int64_t{1} << 17,
                                   (std::int64_t{1} << 17) + 12345, kMaxTestFrameNumber}) {
    for (const auto& source : sources) {
      SCOPED_TRACE(std::to_string(frame) + " at " + std::to_string(source.width) + "x" + std::to_string(source.height));
      const Bitmap32 picture = TestFramePicture(frame, source.width, source.height);
      EXPECT_EQ(ReadFrameNumber(picture), frame);
      // The hardest size is 176 x 144, which shrinks to 44 x 36 here and is then also compressed
      // on the next line.
      EXPECT_EQ(ReadFrameNumber(BoxDownscale(picture, 4)), frame);
      EXPECT_EQ(ReadFrameNumber(JpegRoundTrip(BoxDownscale(picture, 4), 24)), frame);
      EXPECT_EQ(ReadFrameNumber(JpegRoundTrip(picture, 31)), frame);
      EXPECT_EQ(ReadFrameNumber(Lanczos(picture, 320, 240)), frame);
      EXPECT_EQ(ReadFrameNumber(Lanczos(picture, 160, 120)), frame);
      EXPECT_EQ(ReadFrameNumber(Lanczos(picture, 120, 160)), frame);  // stretched, aspect ratio not kept
      EXPECT_EQ(ReadFrameNumber(JpegRoundTrip(Lanczos(picture, 160, 90), 20)), frame);
    }
  }
}

// Here the pictures have already lost detail in a movie codec before they are shrunk and
// compressed again, as with thumbnails of real captures.
TEST(FrameCodeTest, ReadsDecodedLossyFramesAfterThumbnailing) {
  TempFolder folder;
  const struct {
    const char* preset;
    int width, height;
  } cases[] = {{"mpg", 320, 240}, {"wmv", 320, 240}, {"dv", 720, 576}, {"mp4", 1920, 1080}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.preset);
    TestMovieOptions options = TestMoviePreset(c.preset);
    options.width = c.width;
    options.height = c.height;
    options.frame_count = 20;
    options.audio_streams = 0;
    const fs::path file = folder.Path() / (std::string("movie.") + options.extension);
    MakeTestMovie(file, options);
    std::int64_t index = 0;
    // Pictures arrive in presentation order, so the running index is the number each must show.
    DecodeMovie(file, [&](const Bitmap32& frame) {
      EXPECT_EQ(ReadFrameNumber(JpegRoundTrip(BoxDownscale(frame, 4), 20)), index);
      EXPECT_EQ(ReadFrameNumber(Lanczos(frame, 160, 120)), index);
      ++index;
    });
    // Without this count, a movie that decoded to no pictures would pass, since the checks in the
    // callback would not run.
    EXPECT_EQ(index, 20);
  }
}

TEST(FrameCodeTest, PicturesWithoutAValidCodeReadAsMinusOne) {
  // The fixed seed gives the same noise on each run, so the result cannot change by chance.
  std::mt19937 random(7);
  Bitmap32 noise(320, 240);
  for (int y = 0; y < noise.Height(); ++y) {
    for (auto& pixel : noise.Row(y)) {
      pixel = 0xFF000000u | (random() & 0xFFFFFFu);
    }
  }
  // One cell of a valid code turned over: the check must catch a single wrong bit.
  Bitmap32 one_bit_wrong = TestFramePicture(1000, 320, 240);
  // At 320 x 240 the cell spans columns 20 to 59 and rows 15 to 40. The margin of 4 leaves its
  // edges alone, so columns 24 to 55 and rows 19 to 36 are inverted.
  for (int y = 240 / 16 + 4; y < 240 * 11 / 64 - 4; ++y) {
    for (int x = 320 / 16 + 4; x < 320 * 3 / 16 - 4; ++x) {
      // Flips the three colour channels, turning black into white and back, and keeps alpha.
      one_bit_wrong.SetPixel(x, y, one_bit_wrong.Pixel(x, y) ^ 0x00FFFFFFu);
    }
  }
  const struct {
    const char* what;
    Bitmap32 picture;
  } cases[] = {
      {"flat grey", Bitmap32(320, 240, 0xFF808080u)},
      {"black", Bitmap32(320, 240, 0xFF000000u)},
      {"white", Bitmap32(320, 240, 0xFFFFFFFFu)},
      {"noise", noise},
      {"one bit wrong", one_bit_wrong},
      {"upside down",
       [] {
         const Bitmap32 upright = TestFramePicture(1000, 320, 240);
         Bitmap32 flipped(320, 240);
         for (int y = 0; y < 240; ++y) {
           // Row 0 receives row 239 and so on: a mirrored picture with valid cells in the wrong
           // places.
           std::copy(upright.Row(239 - y).begin(), upright.Row(239 - y).end(), flipped.Row(y).begin());
         }
         return flipped;
       }()},
      {"too small", Bitmap32(8, 8, 0xFFFFFFFFu)},
      {"empty", Bitmap32()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadFrameNumber(c.picture), -1) << c.what;
  }
}

}  // namespace
}  // namespace kesta
