/*
 * Exercises the pixel operations on Bitmap32 by drawing into small bitmaps and comparing each
 * pixel with a rule computed in the test. Targets mostly start all white, so a stray write shows
 * up as a changed pixel. The last test joins the pieces: a frame goes through a resampling kernel
 * into a thumbnail, which then carries the black border.
 */
#include <gtest/gtest.h>

#include "graphics/BitmapOps.h"
#include "graphics/Kernel.h"
#include "graphics/Thumbnail.h"

namespace kesta {
namespace {

// Gives each pixel its own colour as long as width is at most 256: (3, 2) becomes 2 * 256 + 3 =
// 0xFF000203. A copy that is shifted by even one pixel therefore cannot pass.
Bitmap32 Numbered(std::int32_t width, std::int32_t height) {
  Bitmap32 bitmap(width, height);
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) bitmap.SetPixel(x, y, 0xFF000000u | static_cast<std::uint32_t>(y * 256 + x));
  }
  return bitmap;
}

TEST(BitmapOps, OpaqueColorSwapsRedAndBlueAndSetsAlpha) {
  EXPECT_EQ(OpaqueColor(0x00000000u), 0xFF000000u);
  EXPECT_EQ(OpaqueColor(0x000000FFu), 0xFFFF0000u);  // Windows red
  EXPECT_EQ(OpaqueColor(0x00FF0000u), 0xFF0000FFu);  // Windows blue
  EXPECT_EQ(OpaqueColor(0x00123456u), 0xFF563412u);
  // The top byte of the input is dropped, not merged, so this gives the same result as the line
  // before.
  EXPECT_EQ(OpaqueColor(0x80123456u), 0xFF563412u);
}

TEST(BitmapOps, DrawOpaqueCopiesAndClips) {
  const Bitmap32 source = Numbered(4, 3);
  // The offsets cover overlap at each corner or none: at (4, 3) only 2 x 2 source pixels fit into
  // the 6 x 5 target, and the last two pairs miss it completely.
  for (const auto& [x, y] : {std::pair{1, 2}, {-2, -1}, {4, 3}, {-10, 0}, {0, 9}}) {
    Bitmap32 target(6, 5, 0xFFFFFFFFu);
    DrawOpaque(target, x, y, source);
    for (std::int32_t ty = 0; ty < 5; ++ty) {
      for (std::int32_t tx = 0; tx < 6; ++tx) {
        const bool covered = tx >= x && ty >= y && tx < x + 4 && ty < y + 3;
        EXPECT_EQ(target.Pixel(tx, ty), covered ? source.Pixel(tx - x, ty - y) : 0xFFFFFFFFu) << x << "," << y;
      }
    }
  }
}

TEST(BitmapOps, RectangleOutlineIsClippedToTheBitmap) {
  Bitmap32 bitmap(5, 5, 0xFFFFFFFFu);
  // Right and bottom are inclusive here: the right side is expected in column 3 itself.
  FrameRectangle(bitmap, -2, 1, 3, 9, 0xFF00FF00u);  // left and bottom sides lie outside
  const char* expected[] = {".....", "####.", "...#.", "...#.", "...#."};
  for (std::int32_t y = 0; y < 5; ++y) {
    for (std::int32_t x = 0; x < 5; ++x) {
      EXPECT_EQ(bitmap.Pixel(x, y), expected[y][x] == '#' ? 0xFF00FF00u : 0xFFFFFFFFu) << x << "," << y;
    }
  }
}

TEST(BitmapOps, BorderIsThreeBlackPixelsAroundAndLeavesTheInside) {
  Bitmap32 bitmap = Numbered(10, 8);
  const Bitmap32 before = bitmap;
  DrawBorder(bitmap);
  for (std::int32_t y = 0; y < 8; ++y) {
    for (std::int32_t x = 0; x < 10; ++x) {
      // For 10 x 8 this leaves columns 3 to 6 and rows 3 to 4 untouched.
      const bool edge = x < 3 || y < 3 || x > 6 || y > 4;
      EXPECT_EQ(bitmap.Pixel(x, y), edge ? 0xFF000000u : before.Pixel(x, y)) << x << "," << y;
    }
  }
  Bitmap32 tiny(2, 1, 0xFFFFFFFFu);  // smaller than the border: all black, nothing outside touched
  DrawBorder(tiny);
  EXPECT_EQ(tiny, Bitmap32(2, 1, 0xFF000000u));
}

TEST(BitmapOps, ThumbnailIsResampledEvenAtTheSameSizeAndBordered) {
  Bitmap32 frame(12, 10);
  for (std::int32_t y = 0; y < 10; ++y) {
    for (std::int32_t x = 0; x < 12; ++x) frame.SetPixel(x, y, (x + y) % 2 == 0 ? 0xFFFFFFFFu : 0xFF000000u);
  }
  const auto spline = CreateKernel(4);  // smooths the checkerboard, so a plain copy would show
  Bitmap32 thumbnail;
  MakeThumbnail(frame, thumbnail, 12, 10, *spline);
  ASSERT_EQ(thumbnail.Width(), 12);
  ASSERT_EQ(thumbnail.Height(), 10);
  for (std::int32_t y = 3; y < 7; ++y) {
    for (std::int32_t x = 3; x < 9; ++x) {
      EXPECT_NE(thumbnail.Pixel(x, y), 0xFFFFFFFFu) << x << "," << y;
      EXPECT_NE(thumbnail.Pixel(x, y), 0xFF000000u) << x << "," << y;
    }
  }
  EXPECT_EQ(thumbnail.Pixel(0, 0), 0xFF000000u);
  EXPECT_EQ(thumbnail.Pixel(11, 9), 0xFF000000u);
  // Column 2 is the innermost column of the left border.
  EXPECT_EQ(thumbnail.Pixel(2, 5), 0xFF000000u);

  // Reuses the 12 x 10 thumbnail, so the target has to take on the new size.
  MakeThumbnail(frame, thumbnail, 8, 6, *CreateKernel(0));
  EXPECT_EQ(thumbnail.Width(), 8);
  EXPECT_EQ(thumbnail.Height(), 6);
}

}  // namespace
}  // namespace kesta
