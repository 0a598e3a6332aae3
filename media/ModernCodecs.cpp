/*
 * Supplies two constant tables that give readable names for codec codes, one keyed by
 * four-character code and one by numeric wave format tag. The accessors at the end hand them out
 * as read-only spans and do no searching, so matching is left to the caller. Several codes share
 * one name, so a name cannot be turned back into the code it came from. Spellings that differ only
 * in case, such as HEVC and hevc, have rows of their own.
 */
#include "media/ModernCodecs.h"

#include "media/MediaType.h"

namespace kesta {
namespace {

// Each codec under the codes containers and FFmpeg's RIFF and ISO tables give it.
constexpr FourCCName kModernFourCCNames[] = {
    {FourCCKey("HEVC"), "H.265 / HEVC"},
    {FourCCKey("hevc"), "H.265 / HEVC"},
    {FourCCKey("hev1"), "H.265 / HEVC"},
    {FourCCKey("hvc1"), "H.265 / HEVC"},
    {FourCCKey("HVC1"), "H.265 / HEVC"},
    {FourCCKey("h265"), "H.265 / HEVC"},
    {FourCCKey("x265"), "H.265 / HEVC"},
    {FourCCKey("X265"), "H.265 / HEVC"},
    {FourCCKey("dvhe"), "H.265 / HEVC (Dolby Vision)"},
    {FourCCKey("dvh1"), "H.265 / HEVC (Dolby Vision)"},
    {FourCCKey("AV01"), "AV1"},
    {FourCCKey("av01"), "AV1"},
    {FourCCKey("VP80"), "VP8"},
    {FourCCKey("vp08"), "VP8"},
    {FourCCKey("VP90"), "VP9"},
    {FourCCKey("vp09"), "VP9"},
    {FourCCKey("theo"), "Theora"},
    {FourCCKey("THEO"), "Theora"},
    {FourCCKey("FLV1"), "Sorenson Spark (Flash Video)"},
    {FourCCKey("FLV4"), "On2 VP6 (Flash Video)"},
    {FourCCKey("VP6F"), "On2 VP6 (Flash Video)"},
    {FourCCKey("apch"), "Apple ProRes 422 HQ"},
    {FourCCKey("apcn"), "Apple ProRes 422"},
    {FourCCKey("apcs"), "Apple ProRes 422 LT"},
    {FourCCKey("apco"), "Apple ProRes 422 Proxy"},
    {FourCCKey("ap4h"), "Apple ProRes 4444"},
    {FourCCKey("ap4x"), "Apple ProRes 4444 XQ"},
    {FourCCKey("AVdn"), "Avid DNxHD"},
    {FourCCKey("AVdh"), "Avid DNxHR"},
    {FourCCKey("WVC1"), "VC-1 (Windows Media Video 9 Advanced Profile)"},
    {FourCCKey("wvc1"), "VC-1 (Windows Media Video 9 Advanced Profile)"},
    {FourCCKey("vc-1"), "VC-1 (Windows Media Video 9 Advanced Profile)"},
    {FourCCKey("WMV3"), "Windows Media Video 9"},
    {FourCCKey("WMVA"), "Windows Media Video 9 Advanced Profile"},
    {FourCCKey("FFV1"), "FFV1 lossless video"},
    {FourCCKey("mpg1"), "MPEG-1 video"},
    {FourCCKey("mpg2"), "MPEG-2 video"},
    {FourCCKey("mp4v"), "MPEG-4 Part 2 video"},
    {FourCCKey("FMP4"), "MPEG-4 Part 2 video"},
};

// Rows are not in tag order (0xA106 stands before 0x704F), so a binary search would miss entries.
constexpr WaveFormatTagName kModernWaveFormatNames[] = {
    {0x00FF, "AAC"},
    {0x1600, "AAC (ADTS)"},
    {0x1601, "AAC"},
    {0x1602, "AAC (LATM)"},
    {0x1610, "HE-AAC"},
    {0x4143, "AAC"},
    {0xA106, "AAC"},
    {0x704F, "Opus"},
    {0xF1AC, "FLAC"},
    {0x566F, "Vorbis"},
    {kWaveTagEAC3, "Dolby Digital Plus (E-AC-3)"},
    {0x2001, "DTS"},
    {0x6C61, "Apple Lossless (ALAC)"},
    {kWaveTagTrueHD, "Dolby TrueHD"},
};

}  // namespace

// The array has static storage, so the span stays valid for the whole run, and its length follows
// the array when a row is added.
std::span<const FourCCName> ModernFourCCNames() { return kModernFourCCNames; }

std::span<const WaveFormatTagName> ModernWaveFormatNames() { return kModernWaveFormatNames; }

}  // namespace kesta
