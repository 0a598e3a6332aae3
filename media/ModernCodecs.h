#pragma once

#include <span>

#include "media/FourCC.h"

namespace kesta {

// Names of the codecs of today's movies (HEVC, AV1, VP9, Opus, ...), which the
// classic tables do not know. FourCCDescription and WaveFormatName consult
// these only for a code that is no key of the classic tables, so the classic
// names stay as they are.
std::span<const FourCCName> ModernFourCCNames();
std::span<const WaveFormatTagName> ModernWaveFormatNames();

// Wave tags for formats that have no registered tag of their own (E-AC-3
// shares the AC-3 tag in FFmpeg's table; TrueHD has none). Kesta's own values,
// chosen outside the registered ranges in use.
inline constexpr std::uint16_t kWaveTagEAC3 = 0xEAC3;
inline constexpr std::uint16_t kWaveTagTrueHD = 0x4854;  // "TH"

}  // namespace kesta
