#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kesta {

// A 128-bit globally unique identifier, the key of media major types,
// subtypes and format types.
struct GUID {
  std::uint32_t Data1 = 0;
  std::uint16_t Data2 = 0;
  std::uint16_t Data3 = 0;
  std::array<std::uint8_t, 8> Data4{};

  friend constexpr auto operator<=>(const GUID&, const GUID&) = default;
};

// The identifier in its registry form "{0482DEE1-7817-11CF-8A03-00AA006ECB65}"
// (upper-case hexadecimal, with braces).
std::string GUIDToString(const GUID& guid);

// Reads the registry form; the braces are optional and letter case does not
// matter. Anything else (wrong length, a misplaced dash, a non-hex digit)
// gives no value.
std::optional<GUID> StringToGUID(std::string_view text);

// The 32-bit code of four characters, the first in the low byte, as codes are
// stored in format blocks (MakeFourCC('X','V','I','D') == 0x44495658).
constexpr std::uint32_t MakeFourCC(char a, char b, char c, char d) {
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(a)) |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b)) << 8 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(c)) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(d)) << 24;
}

// The code written as its four characters, first in the low byte ("RGB\0" ends in a zero byte).
consteval std::uint32_t FourCCKey(const char (&key)[5]) { return MakeFourCC(key[0], key[1], key[2], key[3]); }

// The identifier {code-0000-0010-8000-00AA00389B71} that media types built from
// a four-character code (or a wave format tag) use.
constexpr GUID FourCCGUID(std::uint32_t code) {
  return GUID{code, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
}

inline constexpr GUID GUID_NULL{};

// Major types.
inline constexpr GUID MEDIATYPE_AnalogAudio{0x0482DEE1, 0x7817, 0x11CF, {0x8A, 0x03, 0x00, 0xAA, 0x00, 0x6E, 0xCB, 0x65}};
inline constexpr GUID MEDIATYPE_AnalogVideo{0x0482DDE1, 0x7817, 0x11CF, {0x8A, 0x03, 0x00, 0xAA, 0x00, 0x6E, 0xCB, 0x65}};
inline constexpr GUID MEDIATYPE_Audio = FourCCGUID(MakeFourCC('a', 'u', 'd', 's'));
inline constexpr GUID MEDIATYPE_AUXLine21Data{0x670AEA80, 0x3A82, 0x11D0, {0xB7, 0x9B, 0x00, 0xAA, 0x00, 0x37, 0x67, 0xA7}};
inline constexpr GUID MEDIATYPE_File = FourCCGUID(MakeFourCC('f', 'i', 'l', 'e'));
inline constexpr GUID MEDIATYPE_Interleaved = FourCCGUID(MakeFourCC('i', 'a', 'v', 's'));
inline constexpr GUID MEDIATYPE_LMRT = FourCCGUID(MakeFourCC('m', 'l', 'r', 't'));
inline constexpr GUID MEDIATYPE_Midi = FourCCGUID(MakeFourCC('m', 'i', 'd', 's'));
inline constexpr GUID MEDIATYPE_MPEG2_PES{0xE06D8020, 0xDB46, 0x11CF, {0xB4, 0xD1, 0x00, 0x80, 0x5F, 0x6C, 0xBB, 0xEA}};
inline constexpr GUID MEDIATYPE_ScriptCommand = FourCCGUID(MakeFourCC('d', 'm', 'c', 's'));
inline constexpr GUID MEDIATYPE_Stream{0xE436EB83, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID MEDIATYPE_Text = FourCCGUID(MakeFourCC('t', 'x', 't', 's'));
inline constexpr GUID MEDIATYPE_Timecode{0x0482DEE3, 0x7817, 0x11CF, {0x8A, 0x03, 0x00, 0xAA, 0x00, 0x6E, 0xCB, 0x65}};
inline constexpr GUID MEDIATYPE_URL_STREAM = FourCCGUID(MakeFourCC('u', 'r', 'l', 's'));
inline constexpr GUID MEDIATYPE_Video = FourCCGUID(MakeFourCC('v', 'i', 'd', 's'));

// Format types: what the format block of a media type holds.
inline constexpr GUID FORMAT_None{0x0F6417D6, 0xC318, 0x11D0, {0xA4, 0x3F, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};
inline constexpr GUID FORMAT_VideoInfo{0x05589F80, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
inline constexpr GUID FORMAT_VideoInfo2{0xF72A76A0, 0xEB0A, 0x11D0, {0xAC, 0xE4, 0x00, 0x00, 0xC0, 0xCC, 0x16, 0xBA}};
inline constexpr GUID FORMAT_WaveFormatEx{0x05589F81, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
inline constexpr GUID FORMAT_MPEGVideo{0x05589F82, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
inline constexpr GUID FORMAT_MPEGStreams{0x05589F83, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
inline constexpr GUID FORMAT_DvInfo{0x05589F84, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
inline constexpr GUID FORMAT_MPEG2Video{0xE06D80E3, 0xDB46, 0x11CF, {0xB4, 0xD1, 0x00, 0x80, 0x5F, 0x6C, 0xBB, 0xEA}};
inline constexpr GUID FORMAT_DolbyAC3{0xE06D80E4, 0xDB46, 0x11CF, {0xB4, 0xD1, 0x00, 0x80, 0x5F, 0x6C, 0xBB, 0xEA}};
inline constexpr GUID FORMAT_MPEG2Audio{0xE06D80E5, 0xDB46, 0x11CF, {0xB4, 0xD1, 0x00, 0x80, 0x5F, 0x6C, 0xBB, 0xEA}};
inline constexpr GUID FORMAT_DVD_LPCMAudio{0xE06D80E6, 0xDB46, 0x11CF, {0xB4, 0xD1, 0x00, 0x80, 0x5F, 0x6C, 0xBB, 0xEA}};

// The media type of one stream: what kind of data it carries and a format
// block whose layout the format type names (empty when there is none).
struct TAMMediaType {
  GUID majortype;
  GUID subtype;
  GUID formattype;
  std::vector<std::uint8_t> Format;
};

// The format blocks below are plain values; FormatBlock writes them in their
// stored layout (little-endian, packed), and the Read functions take them back
// from the start of a block. A block too short for the structure reads as no
// value; bytes after the structure (codec data of MPEG blocks, wave extras)
// are left to the caller.

struct RECT {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;

  friend bool operator==(const RECT&, const RECT&) = default;
};

// The picture description: 40 bytes.
struct BITMAPINFOHEADER {
  std::uint32_t biSize = 40;
  std::int32_t biWidth = 0;
  std::int32_t biHeight = 0;
  std::uint16_t biPlanes = 1;
  std::uint16_t biBitCount = 0;
  std::uint32_t biCompression = 0;  // a four-character code, 0 for uncompressed RGB
  std::uint32_t biSizeImage = 0;
  std::int32_t biXPelsPerMeter = 0;
  std::int32_t biYPelsPerMeter = 0;
  std::uint32_t biClrUsed = 0;
  std::uint32_t biClrImportant = 0;

  friend bool operator==(const BITMAPINFOHEADER&, const BITMAPINFOHEADER&) = default;
};

// Video stream format: 88 bytes. AvgTimePerFrame is in 100-nanosecond units.
struct VIDEOINFOHEADER {
  RECT rcSource;
  RECT rcTarget;
  std::uint32_t dwBitRate = 0;
  std::uint32_t dwBitErrorRate = 0;
  std::int64_t AvgTimePerFrame = 0;
  BITMAPINFOHEADER bmiHeader;

  friend bool operator==(const VIDEOINFOHEADER&, const VIDEOINFOHEADER&) = default;
};

// Video stream format with interlacing and picture aspect ratio: 112 bytes.
struct VIDEOINFOHEADER2 {
  RECT rcSource;
  RECT rcTarget;
  std::uint32_t dwBitRate = 0;
  std::uint32_t dwBitErrorRate = 0;
  std::int64_t AvgTimePerFrame = 0;
  std::uint32_t dwInterlaceFlags = 0;
  std::uint32_t dwCopyProtectFlags = 0;
  std::uint32_t dwPictAspectRatioX = 0;
  std::uint32_t dwPictAspectRatioY = 0;
  std::uint32_t dwControlFlags = 0;
  std::uint32_t dwReserved2 = 0;
  BITMAPINFOHEADER bmiHeader;

  friend bool operator==(const VIDEOINFOHEADER2&, const VIDEOINFOHEADER2&) = default;
};

// Audio stream format: 18 bytes, followed by cbSize bytes of format-specific data.
struct WAVEFORMATEX {
  std::uint16_t wFormatTag = 0;
  std::uint16_t nChannels = 0;
  std::uint32_t nSamplesPerSec = 0;
  std::uint32_t nAvgBytesPerSec = 0;
  std::uint16_t nBlockAlign = 0;
  std::uint16_t wBitsPerSample = 0;
  std::uint16_t cbSize = 0;

  friend bool operator==(const WAVEFORMATEX&, const WAVEFORMATEX&) = default;
};

inline constexpr std::size_t kBitmapInfoHeaderSize = 40;
inline constexpr std::size_t kVideoInfoHeaderSize = 88;
inline constexpr std::size_t kVideoInfoHeader2Size = 112;
inline constexpr std::size_t kWaveFormatExSize = 18;

std::vector<std::uint8_t> FormatBlock(const BITMAPINFOHEADER& header);
std::vector<std::uint8_t> FormatBlock(const VIDEOINFOHEADER& header);
std::vector<std::uint8_t> FormatBlock(const VIDEOINFOHEADER2& header);
// The 18 bytes followed by extra; cbSize is written as extra's size.
std::vector<std::uint8_t> FormatBlock(const WAVEFORMATEX& format, std::span<const std::uint8_t> extra = {});

std::optional<BITMAPINFOHEADER> ReadBitmapInfoHeader(std::span<const std::uint8_t> block);
std::optional<VIDEOINFOHEADER> ReadVideoInfoHeader(std::span<const std::uint8_t> block);
std::optional<VIDEOINFOHEADER2> ReadVideoInfoHeader2(std::span<const std::uint8_t> block);
std::optional<WAVEFORMATEX> ReadWaveFormatEx(std::span<const std::uint8_t> block);

}  // namespace kesta
