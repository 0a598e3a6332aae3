/*
 * Works out where a caption goes and draws it there. DrawCaption measures the text, gets its
 * top-left corner from CaptionOrigin, then draws shifted outline copies and the text itself over
 * them.
 */
#include "graphics/CaptionLayout.h"

#include <array>

#include "core/Rounding.h"
#include "graphics/BitmapOps.h"

namespace kesta {

CaptionPoint CaptionOrigin(std::int32_t width, std::int32_t height, TextSize text, std::int32_t position,
                           bool collage, std::int32_t margin_x) {
  // For a 640 x 360 picture outside a collage, top is 7 and margin 19; a 100 x 20 text at bottom
  // right then starts at (521, 333). Text larger than the picture can give negative coordinates,
  // which DrawTextAt clips.
  const auto top = static_cast<std::int32_t>(Round(2.0 * height / 100));
  const auto margin = collage ? margin_x : static_cast<std::int32_t>(Round(3.0 * width / 100));
  const std::int32_t left = margin;
  const std::int32_t center = width / 2 - text.Width / 2;
  const std::int32_t right = width - text.Width - margin;
  const std::int32_t bottom = height - text.Height - top;
  const std::int32_t middle = height / 2 - text.Height / 2;
  switch (position) {
    case 1: return {center, bottom};
    case 2: return {left, bottom};
    case 3: return {collage ? margin : text.Width / 2, middle};  // off the page edge by half the text
    case 4: return {right, middle};
    case 5: return {center, middle};
    case 6: return {left, top};
    case 7: return {center, top};
    case 8: return {right, top};
    // Any position outside 1 to 8 lands here.
    default: return {right, bottom};
  }
}

void DrawCaption(Bitmap32& bitmap, std::string_view text, const TCaptionFont& font, std::uint32_t argb,
                 std::uint32_t outline_argb, std::int32_t outline_width, std::int32_t position, bool collage,
                 std::int32_t margin_x) {
  if (text.empty()) return;
  const CaptionPoint at =
      CaptionOrigin(bitmap.Width(), bitmap.Height(), MeasureText(font, text), position, collage, margin_x);
  if (outline_width >= 1) {
    const std::int32_t a = outline_width;
    // The order matters: outside a collage only the first four, straight shifts are used, and the
    // diagonals come after them.
    const std::array<CaptionPoint, 8> shifts = {{{-a, 0}, {a, 0}, {0, -a}, {0, a}, {-a, -a}, {-a, a}, {a, -a}, {a, a}}};
    const std::size_t count = collage ? 8 : 4;
    for (std::size_t i = 0; i < count; ++i) {
      DrawTextAt(bitmap, at.X + shifts[i].X, at.Y + shifts[i].Y, text, font, outline_argb);
    }
  }
  DrawTextAt(bitmap, at.X, at.Y, text, font, argb);
}

std::uint32_t ChooseOutlineColor(std::uint32_t windows_color) {
  const std::uint32_t color = OpaqueColor(windows_color);
  const std::uint32_t red = (color >> 16) & 0xFFu;
  const std::uint32_t green = (color >> 8) & 0xFFu;
  const std::uint32_t blue = color & 0xFFu;
  // The weights add up to 256, so the result stays within 0 to 255. Pure green gives 173 and a
  // black outline; pure blue gives 20 and a white one.
  const std::uint32_t intensity = (red * 61 + green * 174 + blue * 21) / 256;
  return intensity <= 128 ? 0xFFFFFFFFu : 0xFF000000u;
}

}  // namespace kesta
