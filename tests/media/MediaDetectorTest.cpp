/*
 * Opens generated movies with the FFmpeg media detector and compares what it reports with the
 * options each movie was made from. A detector is first given a file, then a current stream, and
 * only then asked for that stream's length and media type. The type's format GUID decides which
 * reader parses its Format bytes. The last test asks the same questions before a file is set and
 * past the last stream.
 */
#include <gtest/gtest.h>

#include "support/MovieFolder.h"
#include "media/MediaDetector.h"

namespace kesta {
namespace {

using testing::MovieFolder;

// Keeps the extension of the "mpg" preset, so the movie needs a name of its own in the shared
// folder: under "mpg" the folder would hand back the MPEG-2 file if that was made first.
TestMovieOptions Mpeg1Movie() {
  TestMovieOptions movie = TestMoviePreset("mpg");
  movie.format = "mpeg";
  movie.video_codec = "mpeg1video";
  return movie;
}

// How the FFmpeg detector lays out each kind of stream for the stream description.
TEST(MediaDetectorTest, StreamsAsMediaTypes) {
  // The name is both the trace label and the file name in the shared folder, so two rows with
  // different options must not share a name and an extension.
  const struct {
    const char* name;
    TestMovieOptions movie;
    GUID majortype;
    GUID formattype;
    std::uint32_t compression;  // video: biCompression; audio: wFormatTag
  } cases[] = {
      {"avi-mpeg4", TestMoviePreset("avi-mpeg4"), MEDIATYPE_Video, FORMAT_VideoInfo, MakeFourCC('X', 'V', 'I', 'D')},
      {"avi-raw", TestMoviePreset("avi-raw"), MEDIATYPE_Video, FORMAT_VideoInfo, 0},
      {"mp4", TestMoviePreset("mp4"), MEDIATYPE_Video, FORMAT_VideoInfo, MakeFourCC('H', '2', '6', '4')},
      // Compressed streams without a container tag take FFmpeg's RIFF tag, else its ISO tag.
      {"mpg", TestMoviePreset("mpg"), MEDIATYPE_Video, FORMAT_MPEG2Video, MakeFourCC('m', 'p', 'g', '2')},
      {"mpeg1", Mpeg1Movie(), MEDIATYPE_Video, FORMAT_MPEGVideo, MakeFourCC('m', 'p', 'g', '1')},
      {"mkv-hevc", TestMoviePreset("mkv-hevc"), MEDIATYPE_Video, FORMAT_VideoInfo, MakeFourCC('h', 'e', 'v', '1')},
      {"webm-vp9", TestMoviePreset("webm-vp9"), MEDIATYPE_Video, FORMAT_VideoInfo, MakeFourCC('V', 'P', '9', '0')},
      {"ogv", TestMoviePreset("ogv"), MEDIATYPE_Video, FORMAT_VideoInfo, MakeFourCC('t', 'h', 'e', 'o')},
      {"flv", TestMoviePreset("flv"), MEDIATYPE_Video, FORMAT_VideoInfo, MakeFourCC('F', 'L', 'V', '1')},
      // MPEG-TS tags a stream with its stream type (27 for H.264), which is no code.
      {"ts", TestMoviePreset("ts"), MEDIATYPE_Video, FORMAT_VideoInfo, MakeFourCC('H', '2', '6', '4')},
      // Raw DV is DV video like the same frames in AVI.
      {"dv", TestMoviePreset("dv"), MEDIATYPE_Video, FORMAT_VideoInfo, MakeFourCC('d', 'v', 's', 'd')},
      {"wav", TestMoviePreset("wav"), MEDIATYPE_Audio, FORMAT_WaveFormatEx, 0x0001},
      {"mp3", TestMoviePreset("mp3"), MEDIATYPE_Audio, FORMAT_WaveFormatEx, 0x0055},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto detector = CreateFFmpegMediaDetector();
    ASSERT_TRUE(detector->SetFilename(MovieFolder::Shared().Movie(c.name, c.movie)));
    // Stream 0 is the picture in the video rows and the sound in the wav and mp3 rows.
    detector->SetCurrentStream(0);
    const std::optional<double> length = detector->StreamLength();
    ASSERT_TRUE(length.has_value());
    EXPECT_NEAR(*length, c.movie.Seconds(), 0.05);
    const std::optional<TAMMediaType> type = detector->StreamMediaType();
    ASSERT_TRUE(type.has_value());
    EXPECT_EQ(type->majortype, c.majortype);
    EXPECT_EQ(type->formattype, c.formattype);
    // The block has to be read with the layout its GUID names: the bitmap header starts at byte 48
    // of a VIDEOINFOHEADER but at byte 72 of a VIDEOINFOHEADER2.
    if (c.formattype == FORMAT_WaveFormatEx) {
      const auto wave = ReadWaveFormatEx(type->Format);
      ASSERT_TRUE(wave.has_value());
      EXPECT_EQ(wave->wFormatTag, c.compression);
      EXPECT_EQ(wave->nChannels, c.movie.channels);
      EXPECT_EQ(wave->nSamplesPerSec, static_cast<std::uint32_t>(c.movie.sample_rate));
    } else if (c.formattype == FORMAT_MPEG2Video) {
      const auto header = ReadVideoInfoHeader2(type->Format);
      ASSERT_TRUE(header.has_value());
      // Frame times count units of 100 ns: 10000000 / 30 is 333333 with the fraction dropped.
      EXPECT_EQ(header->AvgTimePerFrame, 333333);
      EXPECT_EQ(header->bmiHeader.biWidth, c.movie.width);
      EXPECT_EQ(header->bmiHeader.biCompression, c.compression);
    } else if (c.formattype != FORMAT_DvInfo) {
      // An MPEG-1 block is read here too, because it begins with a plain VIDEOINFOHEADER.
      const auto header = ReadVideoInfoHeader(type->Format);
      ASSERT_TRUE(header.has_value());
      // The integer division rounds down: 25/1 frames a second give 400000, 30000/1001 give
      // 333666.
      EXPECT_EQ(header->AvgTimePerFrame, 10000000LL * c.movie.rate_denominator / c.movie.rate_numerator);
      EXPECT_EQ(header->bmiHeader.biWidth, c.movie.width);
      EXPECT_EQ(header->bmiHeader.biHeight, c.movie.height);
      EXPECT_EQ(header->bmiHeader.biCompression, c.compression);
    }
  }
}

TEST(MediaDetectorTest, QueriesBeforeAFileAndOutsideTheStreams) {
  const auto detector = CreateFFmpegMediaDetector();
  EXPECT_FALSE(detector->OutputStreams().has_value());
  Bitmap32 picture;
  EXPECT_FALSE(detector->GetBitmapBits(0, 32, 32, picture));
  ASSERT_TRUE(detector->SetFilename(MovieFolder::Shared().Movie("two-audio")));
  EXPECT_EQ(detector->OutputStreams(), 3);
  // With three streams the valid numbers are 0 to 2, so 3 is the first one outside. Selecting it
  // is no error in itself; the queries after it come back empty.
  detector->SetCurrentStream(3);
  EXPECT_FALSE(detector->StreamMediaType().has_value());
  EXPECT_FALSE(detector->StreamLength().has_value());
  detector->SetCurrentStream(2);  // the grab uses the first video stream whatever is selected
  ASSERT_TRUE(detector->GetBitmapBits(1.0, 64, 48, picture));
  EXPECT_EQ(picture.Width(), 64);
  // One second into a movie of 30 frames a second is frame 30, counted from 0.
  EXPECT_EQ(ReadFrameNumber(picture), 30);
}

}  // namespace
}  // namespace kesta
