/*
 * Pins down the text form of the GUID constants and the byte layout of the media type format
 * blocks. Headers are turned into bytes with FormatBlock, checked at fixed offsets, and read back
 * with the matching Read function. The offsets are written out as numbers, so an error made alike
 * in writing and reading still shows. Blocks longer than their header must be readable, while
 * blocks even one byte short must read as absent.
 */
#include <gtest/gtest.h>

#include "media/MediaType.h"

namespace kesta {
namespace {

// The top byte is cast before its shift because a byte promotes to a signed int, where a value of
// 0x80 or more would run into the sign bit. The caller must make sure that at + 3 lies inside the
// block, as nothing checks it here.
std::uint32_t LittleEndian32(const std::vector<std::uint8_t>& block, std::size_t at) {
  return block[at] | block[at + 1] << 8 | block[at + 2] << 16 | static_cast<std::uint32_t>(block[at + 3]) << 24;
}

// Each constant goes both ways, to text and back, so the printer and the parser are held to the
// same listed text and not merely to each other.
TEST(MediaTypeTest, GuidConstantsPrintInRegistryForm) {
  const struct { GUID guid; const char* text; } cases[] = {
      {MEDIATYPE_AnalogAudio, "{0482DEE1-7817-11CF-8A03-00AA006ECB65}"},
      {MEDIATYPE_AnalogVideo, "{0482DDE1-7817-11CF-8A03-00AA006ECB65}"},
      {MEDIATYPE_Audio, "{73647561-0000-0010-8000-00AA00389B71}"},
      {MEDIATYPE_AUXLine21Data, "{670AEA80-3A82-11D0-B79B-00AA003767A7}"},
      {MEDIATYPE_File, "{656C6966-0000-0010-8000-00AA00389B71}"},
      {MEDIATYPE_Interleaved, "{73766169-0000-0010-8000-00AA00389B71}"},
      {MEDIATYPE_LMRT, "{74726C6D-0000-0010-8000-00AA00389B71}"},
      {MEDIATYPE_Midi, "{7364696D-0000-0010-8000-00AA00389B71}"},
      {MEDIATYPE_MPEG2_PES, "{E06D8020-DB46-11CF-B4D1-00805F6CBBEA}"},
      {MEDIATYPE_ScriptCommand, "{73636D64-0000-0010-8000-00AA00389B71}"},
      {MEDIATYPE_Stream, "{E436EB83-524F-11CE-9F53-0020AF0BA770}"},
      {MEDIATYPE_Text, "{73747874-0000-0010-8000-00AA00389B71}"},
      {MEDIATYPE_Timecode, "{0482DEE3-7817-11CF-8A03-00AA006ECB65}"},
      {MEDIATYPE_URL_STREAM, "{736C7275-0000-0010-8000-00AA00389B71}"},
      {MEDIATYPE_Video, "{73646976-0000-0010-8000-00AA00389B71}"},
      {FORMAT_VideoInfo, "{05589F80-C356-11CE-BF01-00AA0055595A}"},
      {FORMAT_VideoInfo2, "{F72A76A0-EB0A-11D0-ACE4-0000C0CC16BA}"},
      {FORMAT_WaveFormatEx, "{05589F81-C356-11CE-BF01-00AA0055595A}"},
      {FORMAT_MPEGVideo, "{05589F82-C356-11CE-BF01-00AA0055595A}"},
      {FORMAT_MPEG2Video, "{E06D80E3-DB46-11CF-B4D1-00805F6CBBEA}"},
      {FORMAT_DvInfo, "{05589F84-C356-11CE-BF01-00AA0055595A}"},
      {FORMAT_MPEGStreams, "{05589F83-C356-11CE-BF01-00AA0055595A}"},
      {FORMAT_DolbyAC3, "{E06D80E4-DB46-11CF-B4D1-00805F6CBBEA}"},
      {FORMAT_MPEG2Audio, "{E06D80E5-DB46-11CF-B4D1-00805F6CBBEA}"},
      {FORMAT_DVD_LPCMAudio, "{E06D80E6-DB46-11CF-B4D1-00805F6CBBEA}"},
      {FORMAT_None, "{0F6417D6-C318-11D0-A43F-00A0C9223196}"},
      {GUID_NULL, "{00000000-0000-0000-0000-000000000000}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GUIDToString(c.guid), c.text);
    EXPECT_EQ(StringToGUID(c.text), c.guid) << c.text;
  }
}

// Braces may be left out and hex digits may be lower case. The rest of the form is strict: dashes
// in their places, the exact number of digits, and braces in pairs.
TEST(MediaTypeTest, ParsesGuidTextsLeniently_RejectsMalformedOnes) {
  EXPECT_EQ(StringToGUID("05589f80-c356-11ce-bf01-00aa0055595a"), FORMAT_VideoInfo);
  // The text with the moved dash has the full 38 characters, so a check of the length alone would
  // let it through.
  for (const char* bad : {"", "{}", "{05589F80-C356-11CE-BF01-00AA0055595A", "{05589F80C356-11CE-BF01-00AA0055595A-}",
                          "{05589F80-C356-11CE-BF01-00AA0055595G}", "{05589F80-C356-11CE-BF01-00AA0055595A0}",
                          "[05589F80-C356-11CE-BF01-00AA0055595A]"}) {
    EXPECT_FALSE(StringToGUID(bad).has_value()) << bad;
  }
  // These two differ in a single byte of their first field, 0482DDE1 against 0482DEE1, which also
  // puts the video one first in order.
  EXPECT_NE(MEDIATYPE_AnalogAudio, MEDIATYPE_AnalogVideo);
  EXPECT_LT(MEDIATYPE_AnalogVideo, MEDIATYPE_AnalogAudio);
}

TEST(MediaTypeTest, FourCCIsStoredLowByteFirst) {
  EXPECT_EQ(MakeFourCC('X', 'V', 'I', 'D'), 0x44495658u);
  // A zero byte and a trailing space are kept as they are: 'Y' is 0x59 in the lowest byte, then
  // 0x38, 0x00 and 0x20 on top.
  EXPECT_EQ(MakeFourCC('Y', '8', '\0', ' '), 0x20003859u);
}

// The negative and many-byte values make a wrong width, sign or byte order visible. The two
// rectangles fill bytes 0 to 31, the bit rate follows at 32, the frame time at 40 and the bitmap
// header at 48.
TEST(MediaTypeTest, VideoInfoHeaderHasThePackedLittleEndianLayout) {
  VIDEOINFOHEADER header;
  header.rcSource = {1, 2, 640, 480};
  header.dwBitRate = 0x01020304;
  header.AvgTimePerFrame = -400000;
  header.bmiHeader.biWidth = -640;
  header.bmiHeader.biHeight = 480;
  header.bmiHeader.biBitCount = 24;
  header.bmiHeader.biCompression = MakeFourCC('X', 'V', 'I', 'D');
  header.bmiHeader.biClrImportant = 0xFFFFFFFF;
  const std::vector<std::uint8_t> block = FormatBlock(header);
  ASSERT_EQ(block.size(), kVideoInfoHeaderSize);
  // The right edge is the third 32-bit field of rcSource, hence byte 8.
  EXPECT_EQ(LittleEndian32(block, 8), 640u);
  // Of 0x01020304 the low byte 0x04 comes first, at 32, and the high byte 0x01 last, at 35.
  EXPECT_EQ(block[32], 0x04);
  EXPECT_EQ(block[35], 0x01);
  EXPECT_EQ(LittleEndian32(block, 40), static_cast<std::uint32_t>(-400000));
  EXPECT_EQ(LittleEndian32(block, 44), 0xFFFFFFFFu);  // the high half of a negative 64-bit time
  EXPECT_EQ(LittleEndian32(block, 48), 40u);          // biSize
  EXPECT_EQ(LittleEndian32(block, 52), static_cast<std::uint32_t>(-640));
  EXPECT_EQ(block[62], 24);                           // biBitCount after biPlanes
  EXPECT_EQ(LittleEndian32(block, 64), 0x44495658u);  // "XVID" in the file's byte order
  // biClrImportant is the last field; its four bytes end the block at 88.
  EXPECT_EQ(LittleEndian32(block, 84), 0xFFFFFFFFu);
  EXPECT_EQ(ReadVideoInfoHeader(block), header);
}

TEST(MediaTypeTest, EveryBlockReadsBackAndItsLeadingHeaderToo) {
  VIDEOINFOHEADER2 video2;
  video2.AvgTimePerFrame = 333667;
  video2.dwPictAspectRatioX = 16;
  video2.dwPictAspectRatioY = 9;
  video2.bmiHeader.biWidth = 1920;
  video2.bmiHeader.biHeight = 1080;
  std::vector<std::uint8_t> block = FormatBlock(video2);
  ASSERT_EQ(block.size(), kVideoInfoHeader2Size);
  EXPECT_EQ(LittleEndian32(block, 72), 40u);  // bmiHeader follows the six flag words
  EXPECT_EQ(LittleEndian32(block, 76), 1920u);
  // The readers must take a block longer than their header and ignore what follows it.
  block.resize(block.size() + 20, 0xEE);  // codec data after the header, as in MPEG-2 blocks
  EXPECT_EQ(ReadVideoInfoHeader2(block), video2);
  // The nested bitmap header can be read alone from its offset, again with bytes left over behind
  // it.
  EXPECT_EQ(ReadBitmapInfoHeader(std::span(block).subspan(72)), video2.bmiHeader);

  // cbSize is given as 0 here, yet the block must carry 12: FormatBlock takes it from the extra
  // bytes it appends.
  const WAVEFORMATEX wave{0x0055, 2, 44100, 16000, 1, 0, 0};
  const std::vector<std::uint8_t> extra{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const std::vector<std::uint8_t> waveBlock = FormatBlock(wave, extra);
  ASSERT_EQ(waveBlock.size(), kWaveFormatExSize + extra.size());
  EXPECT_EQ(LittleEndian32(waveBlock, 4), 44100u);
  const auto read = ReadWaveFormatEx(waveBlock);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->nAvgBytesPerSec, 16000u);
  EXPECT_EQ(read->cbSize, extra.size());
  // The extra bytes start right after the 18-byte header, with no padding to a multiple of four.
  EXPECT_EQ(waveBlock[18], 1);
}

// Each block is cut by one byte, the smallest shortage a reader has to notice; an empty block
// counts as short as well.
TEST(MediaTypeTest, ShortBlocksReadAsAbsent) {
  const std::vector<std::uint8_t> video = FormatBlock(VIDEOINFOHEADER{});
  const std::vector<std::uint8_t> video2 = FormatBlock(VIDEOINFOHEADER2{});
  const std::vector<std::uint8_t> wave = FormatBlock(WAVEFORMATEX{});
  const std::vector<std::uint8_t> bitmap = FormatBlock(BITMAPINFOHEADER{});
  EXPECT_FALSE(ReadVideoInfoHeader(std::span(video).first(video.size() - 1)));
  EXPECT_FALSE(ReadVideoInfoHeader2(std::span(video2).first(video2.size() - 1)));
  // It has 88 bytes where the larger layout needs 112.
  EXPECT_FALSE(ReadVideoInfoHeader2(video));  // a VIDEOINFOHEADER is too short for the larger layout
  EXPECT_FALSE(ReadWaveFormatEx(std::span(wave).first(wave.size() - 1)));
  EXPECT_FALSE(ReadBitmapInfoHeader(std::span(bitmap).first(bitmap.size() - 1)));
  EXPECT_FALSE(ReadVideoInfoHeader({}));
}

}  // namespace
}  // namespace kesta
