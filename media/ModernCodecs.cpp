#include "media/ModernCodecs.h"

#include "media/MediaType.h"

namespace kesta {
namespace {

consteval std::uint32_t Code(const char (&key)[5]) { return MakeFourCC(key[0], key[1], key[2], key[3]); }

// Each codec under the codes containers and FFmpeg's RIFF and ISO tables give it.
constexpr FourCCName kModernFourCCNames[] = {
    {Code("HEVC"), "H.265 / HEVC"},
    {Code("hevc"), "H.265 / HEVC"},
    {Code("hev1"), "H.265 / HEVC"},
    {Code("hvc1"), "H.265 / HEVC"},
    {Code("HVC1"), "H.265 / HEVC"},
    {Code("h265"), "H.265 / HEVC"},
    {Code("x265"), "H.265 / HEVC"},
    {Code("X265"), "H.265 / HEVC"},
    {Code("dvhe"), "H.265 / HEVC (Dolby Vision)"},
    {Code("dvh1"), "H.265 / HEVC (Dolby Vision)"},
    {Code("AV01"), "AV1"},
    {Code("av01"), "AV1"},
    {Code("VP80"), "VP8"},
    {Code("vp08"), "VP8"},
    {Code("VP90"), "VP9"},
    {Code("vp09"), "VP9"},
    {Code("theo"), "Theora"},
    {Code("THEO"), "Theora"},
    {Code("FLV1"), "Sorenson Spark (Flash Video)"},
    {Code("FLV4"), "On2 VP6 (Flash Video)"},
    {Code("VP6F"), "On2 VP6 (Flash Video)"},
    {Code("apch"), "Apple ProRes 422 HQ"},
    {Code("apcn"), "Apple ProRes 422"},
    {Code("apcs"), "Apple ProRes 422 LT"},
    {Code("apco"), "Apple ProRes 422 Proxy"},
    {Code("ap4h"), "Apple ProRes 4444"},
    {Code("ap4x"), "Apple ProRes 4444 XQ"},
    {Code("AVdn"), "Avid DNxHD"},
    {Code("AVdh"), "Avid DNxHR"},
    {Code("WVC1"), "VC-1 (Windows Media Video 9 Advanced Profile)"},
    {Code("wvc1"), "VC-1 (Windows Media Video 9 Advanced Profile)"},
    {Code("vc-1"), "VC-1 (Windows Media Video 9 Advanced Profile)"},
    {Code("WMV3"), "Windows Media Video 9"},
    {Code("WMVA"), "Windows Media Video 9 Advanced Profile"},
    {Code("FFV1"), "FFV1 lossless video"},
    {Code("mpg1"), "MPEG-1 video"},
    {Code("mpg2"), "MPEG-2 video"},
    {Code("mp4v"), "MPEG-4 Part 2 video"},
};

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

std::span<const FourCCName> ModernFourCCNames() { return kModernFourCCNames; }

std::span<const WaveFormatTagName> ModernWaveFormatNames() { return kModernWaveFormatNames; }

}  // namespace kesta
