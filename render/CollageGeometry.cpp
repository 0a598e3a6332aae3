/*
 * Works out the page size and cell corners of a collage grid in pixels. A grid is built with or
 * without margins and gaps, labels are then added on a copy, and corners follow from the fields as
 * they stand. Sums are widened to 64 bits before multiplying, so a huge page is not cut to 32
 * bits.
 */
#include "render/CollageGeometry.h"

#include "core/Globals.h"

namespace kesta {

CollageGeometry CollageGeometry::For(std::int32_t thumb_width, std::int32_t thumb_height,
                                     std::int32_t pictures_per_row, std::int32_t rows_per_page) {
  CollageGeometry g = Tiles(thumb_width, thumb_height, pictures_per_row, rows_per_page);
  g.MarginX = PercentOf(thumb_width, 50);
  g.MarginY = PercentOf(thumb_height, 50);
  g.SpacingX = PercentOf(thumb_width, 5);
  g.SpacingY = PercentOf(thumb_height, 5);
  // The last cell has its gap too: four thumbnails 200 wide give (200 + 10) * 4 + 2 * 100 = 1040.
  g.PageWidth = (std::int64_t{thumb_width} + g.SpacingX) * pictures_per_row + 2 * std::int64_t{g.MarginX};
  g.PageHeight = (std::int64_t{thumb_height} + g.SpacingY) * rows_per_page + 2 * std::int64_t{g.MarginY};
  return g;
}

CollageGeometry CollageGeometry::Tiles(std::int32_t thumb_width, std::int32_t thumb_height,
                                       std::int32_t pictures_per_row, std::int32_t rows_per_page) {
  CollageGeometry g;
  g.ThumbWidth = thumb_width;
  g.ThumbHeight = thumb_height;
  g.PicturesPerRow = pictures_per_row;
  g.RowsPerPage = rows_per_page;
  g.PageWidth = std::int64_t{thumb_width} * pictures_per_row;
  g.PageHeight = std::int64_t{thumb_height} * rows_per_page;
  return g;
}

CollageGeometry CollageGeometry::WithLabels(std::int32_t height) const {
  CollageGeometry g = *this;
  // Only the change in label height is added, so a second call replaces the first.
  g.PageHeight += std::int64_t{height - LabelHeight} * RowsPerPage;
  g.LabelHeight = height;
  return g;
}

CellOrigin CollageGeometry::Cell(std::int32_t k) const {
  // With 4 per row, k = 5 is column 1, row 1.
  const std::int32_t column = k % PicturesPerRow;
  const std::int32_t row = k / PicturesPerRow;
  return {column * (std::int64_t{ThumbWidth} + SpacingX) + MarginX,
          row * (std::int64_t{ThumbHeight} + LabelHeight + SpacingY) + MarginY};
}

}  // namespace kesta
