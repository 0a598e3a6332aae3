#pragma once

#include <cstdint>
#include <vector>

#include "graphics/Bitmap32.h"

namespace kesta {

// A picture of palette indices, rows top to bottom.
struct PalettedImage {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint32_t> palette;  // 0x00RRGGBB, at most 256 entries
  std::vector<std::uint8_t> indices;   // width * height
};

// Reduces bitmap (alpha ignored) to at most 256 colours. A picture with no
// more than 256 colours keeps them exactly. Otherwise the palette comes from
// median cut over a 15-bit colour histogram and the pixels are mapped with
// Floyd-Steinberg error diffusion, which hides the banding that smooth
// gradients would otherwise show.
PalettedImage QuantizeColors(const Bitmap32& bitmap);

}  // namespace kesta
