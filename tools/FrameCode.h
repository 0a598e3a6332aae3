#pragma once

#include <cstdint>

namespace kesta::framecode {

// The frame code is a grid of black and white cells in the upper part of the frame: 20 bits of the
// frame number followed by 8 check bits. Cell edges lie at fixed fractions of the frame, so the code
// survives resampling to any size.
inline constexpr int kColumns = 7;
inline constexpr int kRows = 4;
inline constexpr int kDataBits = 20;
inline constexpr int kCells = kColumns * kRows;

// Pixel rectangle of a cell in a width x height frame; right and bottom are exclusive.
struct CellRect {
  int left, top, right, bottom;
};
CellRect Cell(int index, int width, int height);

// The rectangle holding all cells.
CellRect CodeArea(int width, int height);

// The 28 cell values for a frame number (bit i = cell i; 1 is white).
std::uint32_t CodeWord(std::int64_t frame);

}  // namespace kesta::framecode
