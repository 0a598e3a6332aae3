#pragma once

#include <cstdint>
#include <string>

namespace kesta {

// The font of the watermark and the frame counter: what the settings dialog's
// watermark sample carries and the command line's --font options set.
struct TCaptionFont {
  std::string Family = "DejaVu Sans";  // looked up through fontconfig
  std::int32_t Size = 10;              // points, at 96 dots per inch
  bool Bold = false;
  bool Italic = false;
  std::uint32_t Color = 0x00FFFFFF;    // Windows colour value, 0x00BBGGRR
};

// The caption font of a first run: the settings dialog's watermark sample
// starts with it and kesta-cli takes it unless told otherwise, so both fronts
// draw the same captions from the same settings.
inline TCaptionFont FirstRunCaptionFont() { return {.Family = "Trebuchet MS", .Size = 10, .Bold = true}; }

}  // namespace kesta
