/*
 * Checks the names given to video codes and sound format tags, and the tables behind them.
 * FourCCDescription and WaveFormatName take a classic name first, then one from the table of newer
 * codecs, and otherwise build an "Unknown" text from the key. The first three tests look up single
 * keys; the last two walk whole tables to show that no key repeats or appears in both.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "media/FourCC.h"
#include "media/MediaType.h"
#include "media/ModernCodecs.h"

namespace kesta {
namespace {

TEST(FourCCTest, DescribesCodesByExactKey) {
  // The first character is the lowest byte, so XVID is 0x44495658. Case counts: DVSD and dvsd are
  // separate entries, and xvid is unknown. An unknown code is spelled up to its first zero byte,
  // so a leading zero leaves the brackets empty, while 0 to 3 get names of their own. A byte above
  // 127 is read as Latin-1 and written as UTF-8, so E9 becomes C3 A9.
  const struct { std::uint32_t code; const char* text; } cases[] = {
      {MakeFourCC('X', 'V', 'I', 'D'), "XviD MPEG-4 codec"},
      {0x44495658, "XviD MPEG-4 codec"},
      {MakeFourCC('x', 'v', 'i', 'd'), "Unknown (xvid)"},
      {MakeFourCC('D', 'V', 'S', 'D'), "Sony Digital Video (DV) 525 lines at 29.97 Hz or 625 lines at 25.00 Hz"},
      {MakeFourCC('d', 'v', 's', 'd'), "Sony Digital Video (miniDV)"},
      {MakeFourCC('R', 'G', 'B', '\0'), "Full Frames (Uncompressed)"},
      {MakeFourCC('R', 'V', 'X', '\0'), "Intel RDX"},
      {0x20003859, "Simple grayscale video"},
      {MakeFourCC('Q', '1', '.', '0'), "Q-Team QPEG 1.0"},
      {MakeFourCC('H', '2', '6', '7'), "H.267"},
      {MakeFourCC('H', '2', '6', '3'), "Intel ITU H.263"},
      {MakeFourCC('I', 'V', '3', '0'), "Intel Indeo Video 3"},
      {MakeFourCC('I', 'V', '3', '7'), "Intel Indeo Video 3.7"},
      {MakeFourCC('I', 'V', '4', '0'), "Intel Indeo Video 4.0"},
      {MakeFourCC('V', 'C', 'R', '2'), "ATI VCR 2.0 (MPEG YV12)"},
      {MakeFourCC('V', 'C', 'R', '9'), "ATI VCR 9.0"},
      {MakeFourCC('N', 'V', 'T', '5'), "Nvidia texture compression format"},
      {MakeFourCC('D', 'X', 'T', 'C'), "DirectX Texture Compression"},
      // Codes the table does not hold are named by their characters.
      {0, "Unknown (RGB)"},
      {1, "Unknown (RLE8)"},
      {2, "Unknown (RLE4)"},
      {3, "Unknown (BITFIELDS)"},
      {MakeFourCC('A', 'B', '\0', '\0'), "Unknown (AB)"},
      {MakeFourCC('\0', 'B', 'C', 'D'), "Unknown ()"},
      {MakeFourCC('h', '2', '6', '4'), "Unknown (h264)"},
      {MakeFourCC('a', '\xE9', 'c', '1'), "Unknown (a\xC3\xA9" "c1)"},
  };
  for (const auto& c : cases) EXPECT_EQ(FourCCDescription(c.code), c.text) << std::hex << c.code;
}

TEST(FourCCTest, NamesWaveFormatsByTag) {
  // An unknown tag is shown as a decimal number, not as characters: 0x00FE gives 254. Tag 0x0000
  // has a name of its own and does not become Unknown (0).
  const struct { std::uint16_t tag; const char* text; } cases[] = {
      {0x0000, "Unknown Wave"},
      {0x0001, "PCM"},
      {0x0003, "IEEE Float"},
      {0x0055, "MPEG1 Layer-3"},
      {0x0092, "Sonic Foundry Dolby AC3 SPDIF"},
      {0x1103, "Lernout & Hauspie SBC codec"},
      {0x6771, "Ogg Vorbis (mode 3+)"},
      {0xFFFE, "Extensible wave format"},
      {0xFFFF, "In Development / Unregistered"},
      {0x0009, "Unknown (9)"},
      {0x00FE, "Unknown (254)"},
      {0xFFFD, "Unknown (65533)"},
  };
  for (const auto& c : cases) EXPECT_EQ(WaveFormatName(c.tag), c.text) << std::hex << c.tag;
}

TEST(FourCCTest, NamesTodaysCodecsWhereTheClassicTableHasNoKey) {
  // Several spellings may lead to one name, as HEVC, hev1 and hvc1 do, but each needs its own row
  // because lookups are exact. vp99 is in neither table and shows that a near match is not enough.
  const struct { std::uint32_t code; const char* text; } video[] = {
      {MakeFourCC('H', 'E', 'V', 'C'), "H.265 / HEVC"},
      {MakeFourCC('h', 'e', 'v', '1'), "H.265 / HEVC"},
      {MakeFourCC('h', 'v', 'c', '1'), "H.265 / HEVC"},
      {MakeFourCC('H', '2', '6', '5'), "H.265"},  // a classic key keeps its classic name
      {MakeFourCC('A', 'V', '0', '1'), "AV1"},
      {MakeFourCC('V', 'P', '8', '0'), "VP8"},
      {MakeFourCC('V', 'P', '9', '0'), "VP9"},
      {MakeFourCC('t', 'h', 'e', 'o'), "Theora"},
      {MakeFourCC('F', 'L', 'V', '1'), "Sorenson Spark (Flash Video)"},
      {MakeFourCC('a', 'p', 'c', 'n'), "Apple ProRes 422"},
      {MakeFourCC('A', 'V', 'd', 'n'), "Avid DNxHD"},
      {MakeFourCC('W', 'V', 'C', '1'), "VC-1 (Windows Media Video 9 Advanced Profile)"},
      {MakeFourCC('F', 'F', 'V', '1'), "FFV1 lossless video"},
      {MakeFourCC('v', 'p', '9', '9'), "Unknown (vp99)"},
  };
  for (const auto& c : video) EXPECT_EQ(FourCCDescription(c.code), c.text) << std::hex << c.code;
  // 0x2000 keeps its classic name while its neighbour 0x2001 comes from the newer table.
  const struct { std::uint16_t tag; const char* text; } audio[] = {
      {0x00FF, "AAC"},  {0x1600, "AAC (ADTS)"}, {0x704F, "Opus"}, {0xF1AC, "FLAC"},
      {0x566F, "Vorbis"}, {0x674F, "Ogg Vorbis (mode 1)"}, {kWaveTagEAC3, "Dolby Digital Plus (E-AC-3)"},
      {0x2000, "FAST Multimedia AG DVM (Dolby AC3)"}, {0x2001, "DTS"}, {0x6C61, "Apple Lossless (ALAC)"},
      {kWaveTagTrueHD, "Dolby TrueHD"},
  };
  for (const auto& c : audio) EXPECT_EQ(WaveFormatName(c.tag), c.text) << std::hex << c.tag;
}

// A code in both tables would change a classic name; the second table may only add.
TEST(FourCCTest, TodaysTablesAddOnlyCodesTheClassicTablesLack) {
  for (const FourCCName& row : ModernFourCCNames()) {
    EXPECT_EQ(std::ranges::count(FourCCNames(), row.code, &FourCCName::code), 0) << FourCCText(row.code);
    // Each row finds itself once, so a count of 1 rules out a second row with the same code. The
    // lookup could reach only one of two such rows.
    EXPECT_EQ(std::ranges::count(ModernFourCCNames(), row.code, &FourCCName::code), 1) << FourCCText(row.code);
  }
  for (const WaveFormatTagName& row : ModernWaveFormatNames()) {
    EXPECT_EQ(std::ranges::count(WaveFormatNames(), row.tag, &WaveFormatTagName::tag), 0) << row.tag;
    EXPECT_EQ(std::ranges::count(ModernWaveFormatNames(), row.tag, &WaveFormatTagName::tag), 1) << row.tag;
  }
}

TEST(FourCCTest, TablesHoldEveryKeyOnce) {
  // A set drops repeats, so its size equals the table's only if no code occurs twice. A new row
  // changes both expected counts.
  std::set<std::uint32_t> codes;
  for (const FourCCName& row : FourCCNames()) {
    codes.insert(row.code);
    // A table text beginning this way would look like the answer for a code that was not found.
    // Tags have no such check, since 0x0000 is named Unknown Wave.
    EXPECT_FALSE(row.text.starts_with("Unknown")) << row.text;
  }
  EXPECT_EQ(codes.size(), 332u);
  EXPECT_EQ(FourCCNames().size(), 332u);

  std::set<std::uint16_t> tags;
  std::set<std::string_view> tagTexts;
  for (const WaveFormatTagName& row : WaveFormatNames()) {
    tags.insert(row.tag);
    tagTexts.insert(row.text);
  }
  EXPECT_EQ(tags.size(), 146u);
  EXPECT_EQ(WaveFormatNames().size(), 146u);
  // Three tags with one text cost two entries: 146 - 2 = 144. A new tag that reuses an existing
  // name fails here even when its key is unique.
  EXPECT_EQ(tagTexts.size(), 144u);  // only the three SBC tags share one text
}

}  // namespace
}  // namespace kesta
