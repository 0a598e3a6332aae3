#pragma once

#include <cstdint>
#include <string_view>

#include "graphics/Bitmap32.h"
#include "graphics/Caption.h"
#include "graphics/CaptionFont.h"

namespace kesta {

struct CaptionPoint {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  bool operator==(const CaptionPoint&) const = default;
};

// Top-left corner of a caption of the given size on a width x height bitmap at position 0 to
// 8 ("BotomRight", "Bottom", "BottomLeft", "Left", "Right", "Center", "TopLeft", "Top",
// "TopRight"); any other position places it as 0. The horizontal margin is margin_x on a
// collage page, 3 % of the width otherwise; the vertical margin is 2 % of the height.
CaptionPoint CaptionOrigin(std::int32_t width, std::int32_t height, TextSize text,
                           std::int32_t position, bool collage, std::int32_t margin_x);

// Draws a caption at a position: first the text in outline_argb shifted by outline_width to the
// four sides (also the four diagonals on a collage page) when outline_width >= 1, then the
// text in argb on top.
void DrawCaption(Bitmap32& bitmap, std::string_view text, const TCaptionFont& font,
                 std::uint32_t argb, std::uint32_t outline_argb, std::int32_t outline_width,
                 std::int32_t position, bool collage, std::int32_t margin_x);

// The outline colour for a font colour (Windows 0x00BBGGRR): opaque white for dark text
// (intensity (61 R + 174 G + 21 B) / 256 up to 128), opaque black for light text.
std::uint32_t ChooseOutlineColor(std::uint32_t windows_color);

}  // namespace kesta
