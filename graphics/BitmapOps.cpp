/*
 * Converts colours and writes straight into pixel rows, clipping coordinates to the target first.
 */
#include "graphics/BitmapOps.h"

#include <algorithm>

namespace kesta {

// Red and blue swap places: 0x00112233 has red 0x33, green 0x22 and blue 0x11, and gives
// 0xFF332211.
std::uint32_t OpaqueColor(std::uint32_t windows_color) {
  const std::uint32_t red = windows_color & 0xFFu;
  const std::uint32_t green = (windows_color >> 8) & 0xFFu;
  const std::uint32_t blue = (windows_color >> 16) & 0xFFu;
  return 0xFF000000u | (red << 16) | (green << 8) | blue;
}

void DrawOpaque(Bitmap32& target, std::int32_t x, std::int32_t y, const Bitmap32& source) {
  // The bounds are 64-bit so that x plus the width cannot overflow. With x = -3, a source 10 wide
  // and a target 5 wide, left is 0 and right is 5, so each row copies 5 pixels from source column
  // 3 on.
  const std::int64_t left = std::max<std::int64_t>(x, 0);
  const std::int64_t top = std::max<std::int64_t>(y, 0);
  const std::int64_t right = std::min<std::int64_t>(std::int64_t{x} + source.Width(), target.Width());
  const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{y} + source.Height(), target.Height());
  if (left >= right || top >= bottom) return;
  const auto count = static_cast<std::size_t>(right - left);
  for (std::int64_t row = top; row < bottom; ++row) {
    const auto from = source.Row(static_cast<std::int32_t>(row - y)).subspan(static_cast<std::size_t>(left - x), count);
    const auto to = target.Row(static_cast<std::int32_t>(row)).subspan(static_cast<std::size_t>(left), count);
    std::copy(from.begin(), from.end(), to.begin());
  }
}

void FrameRectangle(Bitmap32& bitmap, std::int32_t left, std::int32_t top, std::int32_t right,
                    std::int32_t bottom, std::uint32_t argb) {
  // Equal corners are valid and give a line or a single pixel. Corner pixels are written twice,
  // which is harmless because SetPixel overwrites.
  if (left > right || top > bottom) return;
  const auto horizontal = [&](std::int32_t y) {
    if (y < 0 || y >= bitmap.Height()) return;
    for (std::int32_t x = std::max(left, 0); x <= std::min(right, bitmap.Width() - 1); ++x) bitmap.SetPixel(x, y, argb);
  };
  const auto vertical = [&](std::int32_t x) {
    if (x < 0 || x >= bitmap.Width()) return;
    for (std::int32_t y = std::max(top, 0); y <= std::min(bottom, bitmap.Height() - 1); ++y) bitmap.SetPixel(x, y, argb);
  };
  horizontal(top);
  horizontal(bottom);
  vertical(left);
  vertical(right);
}

}  // namespace kesta
