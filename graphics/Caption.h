#pragma once

#include <cstdint>
#include <string_view>

#include "graphics/Bitmap32.h"
#include "graphics/CaptionFont.h"

namespace kesta {

struct TextSize {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  bool operator==(const TextSize&) const = default;
};

// The size of a UTF-8 text in the font (Family, Size, Bold, Italic; Color is not used): the
// advance width with kerning and the font's line height. An empty text is 0 wide.
// Throws Error when no font file can be loaded at all.
TextSize MeasureText(const TCaptionFont& font, std::string_view text);

// Draws a UTF-8 text anti-aliased with the top-left corner of its box at (x, y), which may
// lie outside the bitmap; the colour's alpha is the opacity. What falls outside is clipped.
void DrawTextAt(Bitmap32& bitmap, std::int32_t x, std::int32_t y, std::string_view text,
                const TCaptionFont& font, std::uint32_t argb);

}  // namespace kesta
