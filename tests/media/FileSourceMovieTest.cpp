/*
 * Runs TFileSource on real test movies and compares the results with one table, a row for each
 * kind of movie. The preset name in a row selects both the file from the shared MovieFolder and
 * the options it is made with. One test analyses each file with a fresh source and compares the
 * texts and numbers; the other sends a single source through the same rows and reads the number
 * drawn in the middle frame.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "support/MovieFolder.h"
#include "core/Format.h"
#include "media/FileSource.h"

namespace kesta {
namespace {

using testing::MovieFolder;

// The texts are compared character for character, so the space at the end of a length and the line
// ends in media_info belong to the expected values.
struct MovieFacts {
  // Must be known to both MovieFolder and TestMoviePreset, and it labels the failures of its row.
  const char* preset;
  const char* frame_size;
  const char* length;
  // Length times the movie's own rate, 2 s x 25 = 50 for dv. It is empty where there is no video
  // stream, but "0" for the still picture, which has a stream and no length.
  const char* frame_count_text;
  const char* frame_rate;
  const char* codec;
  const char* audio_format;
  // In kBit/s, as sample_rate is in kHz. Whole values have no decimals, so 128 stands beside
  // 1411.200.
  const char* audio_bit_rate;
  const char* sample_rate;
  const char* channels;
  // One letter for each stream, so a second sound track turns VA into VAA. A still picture is P.
  const char* stream_kinds;
  std::uint32_t file_type;
  // The number of frame positions, not of stored frames: 2 s x 30 = 60 for dv, whose text says 50.
  // Sound alone has 10 a second, so the mp3's 3.030 s give 30.3, stored as 30, and a still has
  // one.
  std::int64_t frame_count;
  // The first line is left out because it holds the file's path, which is known only when the test
  // runs.
  const char* media_info;  // after the "Source - " line
};

// What the analysis tells of each kind of test movie (3 s at 30 frames per
// second unless the kind dictates otherwise).
const MovieFacts kMovies[] = {
    {"avi-mpeg4", "320x240", "3.000 seconds ", "90", "30.00", "XviD MPEG-4 codec", "PCM", "1411.200", "44.100", "Stereo",
     "VA", 5, 90,
     "Media length - 3.000 seconds Video format - 320 x 240, 12 Bits, 90 frame(s), 30.000 Frames/Sec, XviD MPEG-4 "
     "codec,\r\n"
     "Audio format - PCM, 1411.200 kBit/s, 44.100 kHz, Stereo\r\n"},
    {"avi-mjpeg", "320x240", "3.000 seconds ", "90", "30.00", "IBM Motion JPEG including Huffman Tables", "PCM",
     "1411.200", "44.100", "Stereo", "VA", 5, 90,
     "Media length - 3.000 seconds Video format - 320 x 240, 12 Bits, 90 frame(s), 30.000 Frames/Sec, IBM Motion JPEG "
     "including Huffman Tables,\r\n"
     "Audio format - PCM, 1411.200 kBit/s, 44.100 kHz, Stereo\r\n"},
    // Uncompressed pictures have no code in the tables: FFmpeg names them.
    {"avi-raw", "320x240", "3.000 seconds ", "90", "30.00", "raw video", "PCM", "1411.200", "44.100", "Stereo", "VA",
     5, 90,
     "Media length - 3.000 seconds Video format - 320 x 240, 24 Bits, 90 frame(s), 30.000 Frames/Sec, raw video,\r\n"
     "Audio format - PCM, 1411.200 kBit/s, 44.100 kHz, Stereo\r\n"},
    {"mpg", "320x240", "3.000 seconds ", "90", "30.00", "MPEG-2 video", "MPEG1 Layer 1,2", "128", "44.100", "Stereo", "VA", 5, 90,
     "Media length - 3.000 seconds Video format - 320 x 240, 12 Bits, 90 Frames, 30.000 Frames/Sec, MPEG-2 video\r\n"
     "Audio format - MPEG1 Layer 1,2, 128 kBit/s, 44.100 kHz, Stereo\r\n"},
    {"mp4", "320x240", "3.000 seconds ", "90", "30.00", "H.264", "AAC", "127.880", "44.100", "Stereo", "VA", 5,
     90,
     "Media length - 3.000 seconds Video format - 320 x 240, 12 Bits, 90 frame(s), 30.000 Frames/Sec, H.264,\r\n"
     "Audio format - AAC, 127.880 kBit/s, 44.100 kHz, Stereo\r\n"},
    {"mov", "320x240", "3.000 seconds ", "90", "30.00", "H.264", "AAC", "127.880", "44.100", "Stereo", "VA", 5,
     90,
     "Media length - 3.000 seconds Video format - 320 x 240, 12 Bits, 90 frame(s), 30.000 Frames/Sec, H.264,\r\n"
     "Audio format - AAC, 127.880 kBit/s, 44.100 kHz, Stereo\r\n"},
    {"wmv", "320x240", "3.000 seconds ", "90", "30.00", "Windows Media Video 8", "DivX WMA Audio V2", "128", "44.100",
     "Stereo", "VA", 5, 90,
     "Media length - 3.000 seconds Video format - 320 x 240, 12 Bits, 90 frame(s), 30.000 Frames/Sec, Windows Media "
     "Video 8,\r\n"
     "Audio format - DivX WMA Audio V2, 128 kBit/s, 44.100 kHz, Stereo\r\n"},
    // DV in its own file is its video and its sound, as in AVI or MOV.
    {"dv", "720x576", "2.000 seconds ", "50", "25.00", "Sony Digital Video (miniDV)", "PCM", "1536", "48", "Stereo",
     "VA", 5, 60,
     "Media length - 2.000 seconds Video format - 720 x 576, 12 Bits, 50 frame(s), 25 Frames/Sec, Sony Digital "
     "Video (miniDV),\r\n"
     "Audio format - PCM, 1536 kBit/s, 48 kHz, Stereo\r\n"},
    {"wav", "0x0", "3.000 seconds ", "", "0.00", "", "PCM", "1411.200", "44.100", "Stereo", "A", 3, 30,
     "Media length - 3.000 seconds Audio format - PCM, 1411.200 kBit/s, 44.100 kHz, Stereo\r\n"},
    {"mp3", "0x0", "3.030 seconds ", "", "0.00", "", "MPEG1 Layer-3", "128", "44.100", "Stereo", "A", 3, 30,
     "Media length - 3.030 seconds Audio format - MPEG1 Layer-3, 128 kBit/s, 44.100 kHz, Stereo\r\n"},
    {"jpg", "320x240", "0.000 seconds ", "0", "25.00", "IBM Motion JPEG including Huffman Tables", "", "", "", "", "P", 9,
     1,
     "Media length - 0.000 seconds Video format - 320 x 240, 12 Bits, 0 frame(s), 25 Frames/Sec, IBM Motion JPEG "
     "including Huffman Tables,\r\n"},
    {"two-audio", "320x240", "3.000 seconds ", "90", "30.00", "XviD MPEG-4 codec", "MPEG1 Layer-3", "128", "44.100",
     "Stereo", "VAA", 5, 90,
     "Media length - 3.000 seconds Video format - 320 x 240, 12 Bits, 90 frame(s), 30.000 Frames/Sec, XviD MPEG-4 "
     "codec,\r\n"
     "Audio format - MPEG1 Layer-3, 128 kBit/s, 44.100 kHz, Stereo\r\n"
     "Audio format - MPEG1 Layer-3, 128 kBit/s, 44.100 kHz, Stereo\r\n"},
};

TEST(FileSourceMovieTest, FactsOfEachKindOfMovie) {
  SetDecimalSeparator('.');
  for (const MovieFacts& m : kMovies) {
    SCOPED_TRACE(m.preset);
    const auto file = MovieFolder::Shared().Movie(m.preset);
    // A new source for each row, so a text left over from the row before can't hide a missing one.
    TFileSource source;
    source.SetFileName(file);
    const TFileInfo& info = source.FileInfo();
    EXPECT_EQ(source.Facts().FrameSizeText, m.frame_size);
    EXPECT_EQ(source.Facts().LengthText, m.length);
    EXPECT_EQ(source.Facts().FrameCountText, m.frame_count_text);
    EXPECT_EQ(source.Facts().FrameRateText, m.frame_rate);
    EXPECT_EQ(source.Facts().CodecText, m.codec);
    EXPECT_EQ(source.Facts().AudioFormatText, m.audio_format);
    EXPECT_EQ(source.Facts().AudioBitRateText, m.audio_bit_rate);
    EXPECT_EQ(source.Facts().SampleRateText, m.sample_rate);
    EXPECT_EQ(source.Facts().ChannelsText, m.channels);
    EXPECT_EQ(info.StreamKinds(), m.stream_kinds);
    EXPECT_EQ(info.FileType(), m.file_type);
    EXPECT_EQ(info.FrameCount(), m.frame_count);
    // The Source line repeats the path as it was given to SetFileName, folders included.
    EXPECT_EQ(source.MediaInfo(), "Source - " + file.string() + "\r\n" + m.media_info);
    EXPECT_EQ(info.Size(), static_cast<std::int64_t>(std::filesystem::file_size(file)));
  }
}

// The middle frame of every movie with a picture, through the same source
// reused from movie to movie; movies without a video size give none.
TEST(FileSourceMovieTest, GrabsTheMiddleFrameOfEachKind) {
  // Sharing one source means that each SetFileName must also replace the file frames are grabbed
  // from. A source still reading the movie before would deliver a picture of the wrong size or
  // number.
  TFileSource source;
  for (const MovieFacts& m : kMovies) {
    SCOPED_TRACE(m.preset);
    const TestMovieOptions movie = TestMoviePreset(m.preset);
    source.SetFileName(MovieFolder::Shared().Movie(m.preset));
    // One green pixel as a marker: a grab that fails must leave both its size and its colour
    // alone.
    Bitmap32 picture(1, 1, 0xFF00FF00u);
    const std::int64_t middle = source.FileInfo().FrameCount() / 2;
    // Sound files have positions too, 15 being the middle of the wav, so the width and not the
    // frame count tells whether a grab can succeed.
    const bool has_picture = source.FileInfo().Width() > 0;
    ASSERT_EQ(source.GetFrameBitmap(picture, middle), has_picture);
    if (!has_picture) {
      EXPECT_EQ(picture, Bitmap32(1, 1, 0xFF00FF00u));
      continue;
    }
    const std::int32_t shown_width = std::string_view(m.preset) == "dv" ? 768 : movie.width;  // PAL DV pixels are 16:15
    EXPECT_EQ(picture.Width(), shown_width);
    EXPECT_EQ(picture.Height(), movie.height);
    // Turns a position in thirtieths of a second into a stored frame: for dv, 30 x 25 / 30 = 25.
    // The rate's denominator is left out, so this holds only for rows whose denominator is 1. A
    // still has just frame 0.
    const std::int64_t expected = source.FileInfo().FileType() == 9 ? 0 : middle * movie.rate_numerator / 30;
    EXPECT_EQ(ReadFrameNumber(picture), expected);
    // The top byte of a pixel is its alpha.
    EXPECT_EQ(picture.Pixel(0, 0) >> 24, 0xFFu);  // opaque
  }
}

}  // namespace
}  // namespace kesta
