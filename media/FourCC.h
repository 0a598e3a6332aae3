#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kesta {

// Readable names of video compressions (by their four-character code) and of
// audio formats (by their wave format tag). Pure look-ups in fixed tables:
// any input gives a text.

// The classic table's text for code, else the text of today's codecs
// (ModernCodecs.h), else "Unknown (" + FourCCText(code) + ")".
// Letter case matters: "XVID" is known, "xvid" is not.
std::string FourCCDescription(std::uint32_t code);

// The code as characters: 0, 1, 2 and 3 are the uncompressed, run-length and
// bit-field bitmap compressions ("RGB", "RLE8", "RLE4", "BITFIELDS"); any other
// code gives its bytes, low byte first, up to the first zero byte. Bytes above
// 127 are taken as Latin-1 letters so that the text stays valid UTF-8.
std::string FourCCText(std::uint32_t code);

// The classic table's text for tag, else the text of today's formats
// (ModernCodecs.h), else "Unknown (" + the tag in decimal + ")".
std::string WaveFormatName(std::uint16_t tag);

// Whether FourCCDescription / WaveFormatName have a name for the code rather
// than their "Unknown (...)" fallback.
bool HasFourCCName(std::uint32_t code);
bool HasWaveFormatName(std::uint16_t tag);

struct FourCCName {
  std::uint32_t code;
  std::string_view text;
};

struct WaveFormatTagName {
  std::uint16_t tag;
  std::string_view text;
};

// The classic tables themselves.
std::span<const FourCCName> FourCCNames();
std::span<const WaveFormatTagName> WaveFormatNames();

}  // namespace kesta
