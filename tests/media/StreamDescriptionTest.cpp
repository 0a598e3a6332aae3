/*
 * Checks the sentence DescribeMediaType returns for a media type and the StreamFacts it fills in
 * along the way. Small builders pack video and audio headers into media types, and each test
 * compares both the text and the facts. Most tests start from facts that already hold values, so a
 * field written by mistake shows up as well as one left out. The last test checks the number and
 * channel texts on their own. The decimal separator is shared state, which the fixture sets around
 * every test.
 */
#include <gtest/gtest.h>

#include "core/Format.h"
#include "media/FourCC.h"
#include "media/StreamDescription.h"

namespace kesta {
namespace {

class StreamDescriptionTest : public ::testing::Test {
protected:
  // Three tests switch the separator to a comma and leave it there. Setting the point both before
  // and after keeps the expected texts independent of test order, even when an assertion fails.
  void SetUp() override { SetDecimalSeparator('.'); }
  void TearDown() override { SetDecimalSeparator('.'); }

  // Facts left by an earlier stream: whatever a stream does not write must stay.
  static StreamFacts Earlier() {
    // The values are positional: width, height, frame rate, codec, frame count, then the four
    // audio texts. Each differs from what the tests expect to be written, so a stale field can't
    // pass for a fresh one.
    return StreamFacts{7, 9, 12.5, "old codec", "old count", "old audio", "old kbit", "old khz", "old channels",
                       "", "", "", MovieRate{0, 1, false}, 0, {}};
  }
};

// The compression field carries the FourCC from which the codec name is found; 0 means plain RGB.
BITMAPINFOHEADER Bitmap(std::int32_t width, std::int32_t height, std::uint16_t bits, std::uint32_t compression) {
  BITMAPINFOHEADER bitmap;
  bitmap.biWidth = width;
  bitmap.biHeight = height;
  bitmap.biBitCount = bits;
  bitmap.biCompression = compression;
  return bitmap;
}

// The subtype stays GUID_NULL, so the size, rate and codec expected later can come only from the
// format block. The frame time is in units of 100 ns: 400000 is 40 ms, or 25 frames a second.
TAMMediaType VideoInfo(std::int64_t avgTimePerFrame, const BITMAPINFOHEADER& bitmap) {
  VIDEOINFOHEADER header;
  header.AvgTimePerFrame = avgTimePerFrame;
  header.bmiHeader = bitmap;
  return {MEDIATYPE_Video, GUID_NULL, FORMAT_VideoInfo, FormatBlock(header)};
}

// The format type is a parameter because an MPEG-2 block begins with this same header.
TAMMediaType VideoInfo2(const GUID& formattype, std::int64_t avgTimePerFrame, const BITMAPINFOHEADER& bitmap) {
  VIDEOINFOHEADER2 header;
  header.AvgTimePerFrame = avgTimePerFrame;
  header.bmiHeader = bitmap;
  return {MEDIATYPE_Video, GUID_NULL, formattype, FormatBlock(header)};
}

// The rate is given in bytes a second, while the description shows kilobits: 176400 * 8 / 1000 =
// 1411.2.
TAMMediaType Wave(std::uint16_t tag, std::uint16_t channels, std::uint32_t samplesPerSec, std::uint32_t bytesPerSec) {
  WAVEFORMATEX wave;
  wave.wFormatTag = tag;
  wave.nChannels = channels;
  wave.nSamplesPerSec = samplesPerSec;
  wave.nAvgBytesPerSec = bytesPerSec;
  return {MEDIATYPE_Audio, GUID_NULL, FORMAT_WaveFormatEx, FormatBlock(wave)};
}

const std::uint32_t kXvid = MakeFourCC('X', 'V', 'I', 'D');

// The count is length times rate, with halves going to the even number: 0.5 s at 25 gives 12.5 and
// shows 12, 0.54 s gives 13.5 and shows 14. Cutting off or rounding halves up would fail one of
// the two. A frame time of zero or less gives rate 0 and count 0 instead of a division by zero or
// a negative rate.
TEST_F(StreamDescriptionTest, VideoInfoGivesSizeRateCodecAndFrameCount) {
  const struct {
    std::int64_t avgTimePerFrame;
    double len;
    const char* description;
    double frameRate;
    const char* frameCountText;
  } cases[] = {
      {400000, 60, "Video format - 640 x 480, 24 Bits, 1500 frame(s), 25 Frames/Sec, XviD MPEG-4 codec,", 25, "1500"},
      {333667, 10, "Video format - 640 x 480, 24 Bits, 300 frame(s), 29.970 Frames/Sec, XviD MPEG-4 codec,", 29.97,
       "300"},
      {400000, 0.5, "Video format - 640 x 480, 24 Bits, 12 frame(s), 25 Frames/Sec, XviD MPEG-4 codec,", 25, "12"},
      {400000, 0.54, "Video format - 640 x 480, 24 Bits, 14 frame(s), 25 Frames/Sec, XviD MPEG-4 codec,", 25, "14"},
      {0, 60, "Video format - 640 x 480, 24 Bits, 0 frame(s), 0 Frames/Sec, XviD MPEG-4 codec,", 0, "0"},
      {-400000, 60, "Video format - 640 x 480, 24 Bits, 0 frame(s), 0 Frames/Sec, XviD MPEG-4 codec,", 0, "0"},
  };
  for (const auto& c : cases) {
    StreamFacts facts = Earlier();
    EXPECT_EQ(DescribeMediaType(VideoInfo(c.avgTimePerFrame, Bitmap(640, 480, 24, kXvid)), c.len, facts),
              c.description);
    // Only the five video facts change; the audio texts of the earlier stream must survive, so the
    // whole struct is compared.
    StreamFacts expected = Earlier();
    expected.Width = 640;
    expected.Height = 480;
    expected.FrameRate = c.frameRate;
    expected.CodecText = "XviD MPEG-4 codec";
    expected.FrameCountText = c.frameCountText;
    EXPECT_EQ(facts, expected) << c.description;
  }
}

TEST_F(StreamDescriptionTest, FrameRateIsTheShownRateReadBackInAnyDecimalSeparator) {
  SetDecimalSeparator(',');
  StreamFacts facts;
  // Compression 0 is named as RGB, and the negative height keeps its sign in both the text and the
  // facts.
  EXPECT_EQ(DescribeMediaType(VideoInfo(333667, Bitmap(320, -240, 12, 0)), 1, facts),
            "Video format - 320 x -240, 12 Bits, 30 frame(s), 29,970 Frames/Sec, Unknown (RGB),");
  // 10000000 / 333667 is slightly more than 29.97, so exact equality holds only if the rate is
  // parsed from the shown "29,970". Parsing must therefore accept the same separator that
  // formatting used.
  EXPECT_EQ(facts.FrameRate, 29.97);
  EXPECT_EQ(facts.Height, -240);
}

TEST_F(StreamDescriptionTest, VideoInfo2AndMpegBlocksUseTheFramesForm) {
  const std::uint32_t h264 = MakeFourCC('H', '2', '6', '4');
  const std::uint32_t mpeg1 = MakeFourCC('M', 'P', 'G', '1');

  // This form writes "250 Frames" rather than "250 frame(s)" and has no comma after the codec.
  StreamFacts facts = Earlier();
  EXPECT_EQ(DescribeMediaType(VideoInfo2(FORMAT_VideoInfo2, 400000, Bitmap(1920, 1080, 32, h264)), 10, facts),
            "Video format - 1920 x 1080, 32 Bits, 250 Frames, 25 Frames/Sec, H.264");
  StreamFacts expected = Earlier();
  expected.Width = 1920;
  expected.Height = 1080;
  expected.FrameRate = 25;
  expected.CodecText = "H.264";
  expected.FrameCountText = "250";
  EXPECT_EQ(facts, expected);

  // MPEG blocks begin with a video header followed by sequence data; they give
  // every fact the other video blocks give.
  TAMMediaType mpeg1Type = VideoInfo(333667, Bitmap(352, 288, 24, mpeg1));
  mpeg1Type.formattype = FORMAT_MPEGVideo;
  // The extra bytes make the block longer than its header, so a size check must ask for at least
  // the header, not exactly it. The count is 60 * 29.97 = 1798.2, shown as 1798.
  mpeg1Type.Format.resize(mpeg1Type.Format.size() + 12, 0xB3);
  facts = Earlier();
  EXPECT_EQ(DescribeMediaType(mpeg1Type, 60, facts),
            "Video format - 352 x 288, 24 Bits, 1798 Frames, 29.970 Frames/Sec, FFmpeg-1");
  expected = Earlier();
  expected.Width = 352;
  expected.Height = 288;
  expected.FrameRate = 29.97;
  expected.CodecText = "FFmpeg-1";
  expected.FrameCountText = "1798";
  EXPECT_EQ(facts, expected);

  TAMMediaType mpeg2Type = VideoInfo2(FORMAT_MPEG2Video, 400000, Bitmap(720, 576, 0, MakeFourCC('M', 'P', 'G', '2')));
  mpeg2Type.Format.resize(mpeg2Type.Format.size() + 40, 0);
  facts = Earlier();
  EXPECT_EQ(DescribeMediaType(mpeg2Type, 2, facts), "Video format - 720 x 576, 0 Bits, 50 Frames, 25 Frames/Sec, FFmpeg-1");
  // The codec text is carried over from the MPEG-1 case, since both FourCCs give the same name.
  expected.Width = 720;
  expected.Height = 576;
  expected.FrameRate = 25;
  expected.FrameCountText = "50";
  EXPECT_EQ(facts, expected);
}

TEST_F(StreamDescriptionTest, WaveFormatGivesTheAudioFactsAfterAVideoStream) {
  // One facts object passes through all the calls below, as when a file's streams are described in
  // turn. The audio call must leave the video facts alone; 90.25 s at 25 gives 2256.25 frames,
  // shown as 2256.
  StreamFacts facts;
  DescribeMediaType(VideoInfo(400000, Bitmap(320, 240, 24, kXvid)), 90.25, facts);
  EXPECT_EQ(DescribeMediaType(Wave(1, 2, 44100, 176400), 90.25, facts),
            "Audio format - PCM, 1411.200 kBit/s, 44.100 kHz, Stereo");
  const StreamFacts expected{320, 240, 25, "XviD MPEG-4 codec", "2256", "PCM", "1411.200", "44.100", "Stereo",
                             "", "", "", MovieRate{0, 1, false}, 0, {}};
  EXPECT_EQ(facts, expected);

  SetDecimalSeparator(',');
  EXPECT_EQ(DescribeMediaType(Wave(0x0055, 6, 48000, 16000), 1, facts),
            "Audio format - MPEG1 Layer-3, 128 kBit/s, 48 kHz, 6 Channels");
  // One byte a second is 0.008 kBit/s, which must not vanish, and a tag without a name is shown by
  // its number.
  EXPECT_EQ(DescribeMediaType(Wave(0x0009, 1, 22050, 1), 1, facts),
            "Audio format - Unknown (9), 0,008 kBit/s, 22,050 kHz, Mono");
  EXPECT_EQ(facts.AudioFormatText, "Unknown (9)");

  // A stream that states no bit rate shows none, not 0; a name the caller
  // knows stands in for the table's name of the tag.
  EXPECT_EQ(DescribeMediaType(Wave(0x0038, 1, 8000, 0), 1, facts, "AMR-NB"), "Audio format - AMR-NB, 8 kHz, Mono");
  EXPECT_EQ(facts.AudioFormatText, "AMR-NB");
  // The text is cleared, not left: the previous call had stored "0,008", which would otherwise be
  // taken for this stream's rate.
  EXPECT_EQ(facts.AudioBitRateText, "");
  EXPECT_EQ(DescribeMediaType(VideoInfo(400000, Bitmap(32, 32, 24, MakeFourCC('c', 'v', 'i', 'd'))), 1, facts, "Cinepak"),
            "Video format - 32 x 32, 24 Bits, 25 frame(s), 25 Frames/Sec, Cinepak,");
  EXPECT_EQ(facts.CodecText, "Cinepak");
}

TEST_F(StreamDescriptionTest, EmptyOrShortBlocksAddNothing) {
  const TAMMediaType full[] = {
      VideoInfo(400000, Bitmap(640, 480, 24, kXvid)),
      VideoInfo2(FORMAT_VideoInfo2, 400000, Bitmap(640, 480, 24, kXvid)),
      Wave(1, 2, 44100, 176400),
      {MEDIATYPE_Video, GUID_NULL, FORMAT_MPEGVideo, VideoInfo(400000, Bitmap(640, 480, 24, kXvid)).Format},
      VideoInfo2(FORMAT_MPEG2Video, 400000, Bitmap(640, 480, 24, kXvid)),
  };
  for (const TAMMediaType& type : full) {
    // Both an empty block and one a single byte short of its header must be refused; the second
    // guards the exact limit against reading past the end.
    for (const std::size_t size : {std::size_t{0}, type.Format.size() - 1}) {
      TAMMediaType cut = type;
      cut.Format.resize(size);
      StreamFacts facts = Earlier();
      // The major type is still named, so the text stops after the dash and its space.
      EXPECT_EQ(DescribeMediaType(cut, 60, facts), MajorTypeName(type.majortype) + " format - ")
          << GUIDToString(type.formattype) << " " << size;
      EXPECT_EQ(facts, Earlier());
    }
  }
}

// The format name goes into the audio text whatever the major type, even for video, and no other
// fact changes. A major type without a name becomes "Unknown".
TEST_F(StreamDescriptionTest, OtherFormatTypesAreNamedAsTheAudioFormat) {
  const struct {
    GUID majortype;
    GUID formattype;
    const char* description;
    const char* audioFormatText;
  } cases[] = {
      {MEDIATYPE_Interleaved, FORMAT_DvInfo, "Interleaved format - DvInfo", "DvInfo"},
      {MEDIATYPE_Stream, FORMAT_MPEGStreams, "Stream format - MPEGStreams", "MPEGStreams"},
      {MEDIATYPE_Audio, FORMAT_DolbyAC3, "Audio format - DolbyAC3", "DolbyAC3"},
      {MEDIATYPE_MPEG2_PES, FORMAT_MPEG2Audio, "MPEG2_PES format - MPEG2Audio", "MPEG2Audio"},
      {MEDIATYPE_Audio, FORMAT_DVD_LPCMAudio, "Audio format - DVD_LPCMAudio", "DVD_LPCMAudio"},
      {MEDIATYPE_Video, FORMAT_None, "Video format - Unknown", "Unknown"},
      {MEDIATYPE_AnalogVideo, GUID_NULL, "Analogvideo format - Unknown", "Unknown"},
      {FourCCGUID(MakeFourCC('s', 'u', 'b', 's')), FORMAT_DvInfo, "Unknown format - DvInfo", "DvInfo"},
  };
  for (const auto& c : cases) {
    StreamFacts facts = Earlier();
    // Three arbitrary bytes serve as the block; they must not affect the result.
    EXPECT_EQ(DescribeMediaType({c.majortype, GUID_NULL, c.formattype, {1, 2, 3}}, 60, facts), c.description);
    StreamFacts expected = Earlier();
    expected.AudioFormatText = c.audioFormatText;
    EXPECT_EQ(facts, expected) << c.description;
  }
}

TEST_F(StreamDescriptionTest, RateAndChannelTexts) {
  // Whole rates show no decimals, all others exactly three. The choice depends on the value before
  // rounding, so 0.0004 gives "0.000" while 0 gives "0".
  const struct { double rate; const char* text; } rates[] = {
      {25, "25"}, {0, "0"}, {44.1, "44.100"}, {10000000.0 / 333667, "29.970"}, {1411.2, "1411.200"}, {0.0004, "0.000"},
  };
  for (const auto& c : rates) EXPECT_EQ(RateText(c.rate), c.text) << c.rate;
  SetDecimalSeparator(',');
  EXPECT_EQ(RateText(44.1), "44,100");

  EXPECT_EQ(ChannelCountText(1), "Mono");
  EXPECT_EQ(ChannelCountText(2), "Stereo");
  EXPECT_EQ(ChannelCountText(6), "6 Channels");
  // Only one and two channels have names; zero takes the numbered form.
  EXPECT_EQ(ChannelCountText(0), "0 Channels");
}

}  // namespace
}  // namespace kesta
