#pragma once

#include <cstdint>

#include "graphics/Bitmap32.h"

namespace kesta {

// A Windows colour value (0x00BBGGRR) as opaque ARGB (0xFFRRGGBB); the top byte is ignored.
std::uint32_t OpaqueColor(std::uint32_t windows_color);

// Copies source onto target with its top-left corner at (x, y), replacing the pixels;
// what falls outside target is clipped.
void DrawOpaque(Bitmap32& target, std::int32_t x, std::int32_t y, const Bitmap32& source);

// The one-pixel outline of the rectangle with corners (left, top) and (right, bottom),
// both inclusive, clipped to the bitmap.
void FrameRectangle(Bitmap32& bitmap, std::int32_t left, std::int32_t top, std::int32_t right,
                    std::int32_t bottom, std::uint32_t argb);

}  // namespace kesta
