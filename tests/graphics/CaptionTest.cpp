/*
 * Checks text measuring and drawing against real rendered glyphs, without stored reference
 * pictures. Expectations are relations instead: a size against another size, a clipped drawing
 * against a whole one, changed pixels against the measured box. MeasureText supplies the boxes
 * that the drawing tests rely on, so an error in measuring can also show up as a failure in
 * drawing.
 */
#include <gtest/gtest.h>

#include "graphics/Caption.h"
#include "graphics/CaptionLayout.h"

namespace kesta {
namespace {

constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// Size is in points, not pixels. The family is fixed so that the measured ranges below refer to
// one known typeface.
TCaptionFont Font(std::int32_t size, bool bold = false) {
  TCaptionFont font;
  font.Family = "DejaVu Sans";
  font.Size = size;
  font.Bold = bold;
  return font;
}

struct Box {
  std::int32_t Left, Top, Right, Bottom;  // right and bottom exclusive
  // With exclusive right and bottom edges, left plus measured width gives the right edge directly,
  // with no correction by one.
  bool Contains(std::int32_t x, std::int32_t y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
};

// Counts changed pixels inside and outside a box.
std::pair<int, int> ChangesInsideAndOutside(const Bitmap32& before, const Bitmap32& after, Box box) {
  int inside = 0, outside = 0;
  for (std::int32_t y = 0; y < after.Height(); ++y) {
    for (std::int32_t x = 0; x < after.Width(); ++x) {
      if (after.Pixel(x, y) == before.Pixel(x, y)) continue;
      // The conditional yields a reference to one of the two counters, and that one is
      // incremented.
      ++(box.Contains(x, y) ? inside : outside);
    }
  }
  return {inside, outside};
}

TEST(Caption, MeasureFollowsTextFontSizeStyleAndKerning) {
  const TextSize word = MeasureText(Font(10), "Kesta");
  // 10 points at 96 dpi are 13.3 pixels; the line is somewhat taller than that.
  EXPECT_GE(word.Height, 14);
  EXPECT_LE(word.Height, 18);
  EXPECT_GT(word.Width, 25);
  EXPECT_LT(word.Width, 50);
  EXPECT_EQ(MeasureText(Font(10), "").Width, 0);
  // The height belongs to the font's line, not to the letters used, so a descender or a ring above
  // must not change it.
  EXPECT_EQ(MeasureText(Font(10), "a").Height, MeasureText(Font(10), "gÅ").Height);
  // Widths are whole pixels, so doubling the font size doubles the width only to within rounding.
  EXPECT_NEAR(MeasureText(Font(20), "Kesta").Width, 2 * word.Width, 2);
  EXPECT_GT(MeasureText(Font(10, true), "Kesta").Width, word.Width);
  // A kerned pair sits tighter than its letters measured apart.
  const TCaptionFont large = Font(40);
  EXPECT_LT(MeasureText(large, "AV").Width, MeasureText(large, "A").Width + MeasureText(large, "V").Width - 2);
}

TEST(Caption, UnknownFamilyFallsBackToAnInstalledFont) {
  TCaptionFont missing = Font(12);
  // The suffix must not act as a style request: the result has to equal the regular, not the bold,
  // font from Font(12).
  missing.Family = "No Such Family:style=Bold";
  const TextSize size = MeasureText(missing, "Kesta 1500");
  EXPECT_EQ(size, MeasureText(Font(12), "Kesta 1500"));
}

TEST(Caption, DrawnTextChangesPixelsInsideItsBoxOnly) {
  const TCaptionFont font = Font(12);
  const TextSize size = MeasureText(font, "Kesta 1500");
  Bitmap32 bitmap(120, 40, kBlack);
  const Bitmap32 before = bitmap;
  DrawTextAt(bitmap, 7, 9, "Kesta 1500", font, kWhite);
  const auto [inside, outside] = ChangesInsideAndOutside(before, bitmap, {7, 9, 7 + size.Width, 9 + size.Height});
  // A loose lower bound: glyph strokes must touch more than an eighth of the box, which rules out
  // a few stray dots.
  EXPECT_GT(inside, size.Width * size.Height / 8);
  EXPECT_EQ(outside, 0);
  // Anti-aliased: besides full coverage there are grey edge pixels.
  int grey = 0, white = 0;
  for (std::int32_t y = 0; y < bitmap.Height(); ++y) {
    for (std::int32_t x = 0; x < bitmap.Width(); ++x) {
      white += bitmap.Pixel(x, y) == kWhite;
      grey += bitmap.Pixel(x, y) != kWhite && bitmap.Pixel(x, y) != kBlack;
    }
  }
  EXPECT_GT(white, 20);
  EXPECT_GT(grey, 20);
}

TEST(Caption, TextIsClippedAtEveryEdge) {
  const TCaptionFont font = Font(30);
  const TextSize size = MeasureText(font, "Kesta");
  // Leaves 10 pixels of margin on each side, so the reference holds the whole text unclipped.
  Bitmap32 reference(size.Width + 20, size.Height + 20, kBlack);
  DrawTextAt(reference, 10, 10, "Kesta", font, kWhite);
  // Drawn partly off the bitmap, the visible part is the matching part of the whole text.
  for (const auto& [x, y] : {std::pair{-15, -12}, {size.Width / 2, size.Height / 2}, {-1000, 3}, {5, 5000}}) {
    Bitmap32 small(size.Width, size.Height, kBlack);
    DrawTextAt(small, x, y, "Kesta", font, kWhite);
    for (std::int32_t sy = 0; sy < small.Height(); ++sy) {
      for (std::int32_t sx = 0; sx < small.Width(); ++sx) {
        // Maps a pixel of the small bitmap to the same point of the text in the reference. With x
        // = -15, column 0 shows text column 15, which is reference column 25. Points that fall off
        // the reference must have stayed black.
        const std::int32_t rx = sx - x + 10, ry = sy - y + 10;
        const bool on_reference = rx >= 0 && ry >= 0 && rx < reference.Width() && ry < reference.Height();
        ASSERT_EQ(small.Pixel(sx, sy), on_reference ? reference.Pixel(rx, ry) : kBlack) << x << "," << y;
      }
    }
  }
}

TEST(Caption, ColourAlphaIsTheOpacity) {
  const TCaptionFont font = Font(40);
  Bitmap32 opaque(80, 60, kBlack);
  Bitmap32 half(80, 60, kBlack);
  Bitmap32 invisible(80, 60, kBlack);
  DrawTextAt(opaque, 5, 5, "I", font, kWhite);
  DrawTextAt(half, 5, 5, "I", font, 0x80FFFFFFu);
  DrawTextAt(invisible, 5, 5, "I", font, 0x00FFFFFFu);
  EXPECT_EQ(invisible, Bitmap32(80, 60, kBlack));
  int full_pixels = 0;
  for (std::int32_t y = 0; y < 60; ++y) {
    for (std::int32_t x = 0; x < 80; ++x) {
      // Only pixels fully covered by the glyph are compared, since edge pixels mix coverage with
      // opacity.
      if (opaque.Pixel(x, y) != kWhite) continue;
      ++full_pixels;
      // White at alpha 0x80 over black gives 255 * 128 / 255 = 128, which is 0x80 in each channel.
      EXPECT_EQ(half.Pixel(x, y), 0xFF808080u) << x << "," << y;
    }
  }
  EXPECT_GT(full_pixels, 50);
}

TEST(Caption, CaptionDrawsOutlineAroundTextAtItsPlace) {
  const TCaptionFont font = Font(10);
  const TextSize size = MeasureText(font, "1500");
  Bitmap32 frame(320, 240, 0xFF404040u);
  const Bitmap32 before = frame;
  DrawCaption(frame, "1500", font, kWhite, kBlack, 1, 0, false, 0);
  // Position 0 is the bottom right corner, with margins of 10 across and 5 down for a 320 x 240
  // frame. The box grows by one pixel on each side for the outline of width 1.
  const Box box{320 - size.Width - 10 - 1, 240 - size.Height - 5 - 1, 320 - 10 + 1, 240 - 5 + 1};
  const auto [inside, outside] = ChangesInsideAndOutside(before, frame, box);
  EXPECT_GT(inside, 0);
  EXPECT_EQ(outside, 0);
  // Lighter than the grey ground where the text lies, darker where only the outline does.
  int lighter = 0, darker = 0;
  for (std::int32_t y = box.Top; y < box.Bottom; ++y) {
    for (std::int32_t x = box.Left; x < box.Right; ++x) {
      // The ground is 0x40 in each channel, so neither threshold counts untouched pixels.
      lighter += (frame.Pixel(x, y) & 0xFFu) > 0xC0u;
      darker += (frame.Pixel(x, y) & 0xFFu) < 0x20u;
    }
  }
  EXPECT_GT(lighter, 10);
  EXPECT_GT(darker, 10);

  // Empty text must draw nothing, even with an outline width of 3.
  Bitmap32 blank(50, 20, kBlack);
  DrawCaption(blank, "", font, kWhite, kWhite, 3, 5, true, 4);
  EXPECT_EQ(blank, Bitmap32(50, 20, kBlack));
}

TEST(Caption, CollageOutlineAlsoCoversTheDiagonals) {
  // A single full-coverage pixel of text would spread to a plus shape with four neighbours and
  // to a square with eight; compare the outline area of the two modes.
  const TCaptionFont font = Font(20);
  // Both calls differ only in the collage flag. Just the pixels of exact outline colour count, so
  // blended edges are left out.
  auto outline_pixels = [&](bool collage) {
    Bitmap32 page(200, 100, 0xFF404040u);
    DrawCaption(page, "Kesta", font, 0x00FFFFFFu, kBlack, 2, 5, collage, 20);
    int count = 0;
    for (std::int32_t y = 0; y < page.Height(); ++y) {
      for (std::int32_t x = 0; x < page.Width(); ++x) count += page.Pixel(x, y) == kBlack;
    }
    return count;
  };
  EXPECT_GT(outline_pixels(true), outline_pixels(false));
}

}  // namespace
}  // namespace kesta
