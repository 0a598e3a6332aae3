#pragma once

#include <cstdint>

namespace kesta {

struct CellOrigin {
  std::int64_t Left = 0;
  std::int64_t Top = 0;
};

// Where the thumbnails of a collage page lie: a grid of PicturesPerRow x
// RowsPerPage cells of the thumbnail size (and LabelHeight under it for a line
// of text, when asked), a margin of half a thumbnail around it and a gap of 5 %
// of a thumbnail after each cell.
struct CollageGeometry {
  std::int32_t ThumbWidth = 0;
  std::int32_t ThumbHeight = 0;
  std::int32_t PicturesPerRow = 1;
  std::int32_t RowsPerPage = 1;
  std::int32_t MarginX = 0;
  std::int32_t MarginY = 0;
  std::int32_t SpacingX = 0;
  std::int32_t SpacingY = 0;
  std::int32_t LabelHeight = 0;
  std::int64_t PageWidth = 0;
  std::int64_t PageHeight = 0;

  static CollageGeometry For(std::int32_t thumb_width, std::int32_t thumb_height, std::int32_t pictures_per_row,
                             std::int32_t rows_per_page);
  // A grid of thumbnail-sized tiles side by side, without margin or gap.
  static CollageGeometry Tiles(std::int32_t thumb_width, std::int32_t thumb_height, std::int32_t pictures_per_row,
                               std::int32_t rows_per_page);
  // The same grid with Height pixels under each thumbnail for its label: the page grows by a label per row.
  CollageGeometry WithLabels(std::int32_t height) const;
  // Top-left corner of the cell of picture k of a page (k < PicturesPerRow x RowsPerPage);
  // cells fill rows left to right.
  CellOrigin Cell(std::int32_t k) const;
};

}  // namespace kesta
