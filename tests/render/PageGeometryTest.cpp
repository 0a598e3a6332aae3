/*
 * Checks the layout arithmetic of collage pages with worked numbers, from the size of a thumbnail
 * to the origin of its cell.
 */
#include <gtest/gtest.h>

#include "render/CollageGeometry.h"
#include "render/ThumbnailSize.h"

namespace kesta {
namespace {

// Type 0 reads the size as percent, type 1 as pixels. For the upright 240 x 320 frame at 50
// percent, the 120 taken from the width becomes the height, and 120 * 240 / 320 gives the width of
// 90.
TEST(PageGeometryTest, ThumbnailSizeFromPercentOrPixels) {
  const struct {
    std::int32_t type, size, frame_width, frame_height, width, height;
  } cases[] = {
      {0, 50, 320, 240, 160, 120}, {0, 25, 320, 240, 80, 60},   {1, 120, 640, 480, 120, 90},
      {1, 120, 720, 576, 120, 96}, {0, 100, 320, 240, 320, 240}, {0, 50, 240, 320, 90, 120},
      {1, 100, 300, 300, 100, 100},
  };
  for (const auto& c : cases) {
    // The cast matters: 240 / 320 in integers would be 0.
    const ThumbnailSize size = ThumbnailSizeFor(c.type, c.size, c.frame_width, double(c.frame_height) / c.frame_width);
    EXPECT_EQ(size.Width, c.width) << c.type << " " << c.size << " " << c.frame_width;
    EXPECT_EQ(size.Height, c.height) << c.type << " " << c.size << " " << c.frame_width;
  }
}

TEST(PageGeometryTest, FourByFourPageOfHalfSizeThumbnails) {
  const CollageGeometry g = CollageGeometry::For(160, 120, 4, 4);
  EXPECT_EQ(g.MarginX, 80);
  EXPECT_EQ(g.MarginY, 60);
  EXPECT_EQ(g.SpacingX, 8);
  EXPECT_EQ(g.SpacingY, 6);
  // Two margins of 80 and four columns of 160 + 8 make 832.
  EXPECT_EQ(g.PageWidth, 832);
  EXPECT_EQ(g.PageHeight, 624);
  const CellOrigin first = g.Cell(0);
  const CellOrigin fifth = g.Cell(5);
  const CellOrigin last = g.Cell(15);
  EXPECT_EQ(first.Left, 80);
  EXPECT_EQ(first.Top, 60);
  // Index 5 is column 1 of row 1, so 80 + 168 and 60 + 126.
  EXPECT_EQ(fifth.Left, 248);
  EXPECT_EQ(fifth.Top, 186);
  EXPECT_EQ(last.Left, 80 + 3 * 168);
  EXPECT_EQ(last.Top, 60 + 3 * 126);
  // The free band on the right is the gap plus the margin.
  EXPECT_EQ(g.PageWidth - (last.Left + 160), 8 + 80);
}

TEST(PageGeometryTest, RowsFillLeftToRightOnAWideGrid) {
  const CollageGeometry g = CollageGeometry::For(100, 50, 3, 2);
  EXPECT_EQ(g.Cell(2).Left, 50 + 2 * 105);
  EXPECT_EQ(g.Cell(2).Top, 25);
  EXPECT_EQ(g.Cell(3).Left, 50);
  EXPECT_EQ(g.Cell(3).Top, 25 + 52);  // 5 % of 50 is 2.5, rounded to the even 2
}

}  // namespace
}  // namespace kesta
