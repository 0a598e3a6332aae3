#include "tools/FrameCode.h"

#include <algorithm>

#include "tools/TestMovie.h"

namespace kesta::framecode {
namespace {

// Columns span 1/16 to 15/16 of the width, rows 1/16 to 1/2 of the height.
int ColumnEdge(int column, int width) { return width * (1 + 2 * column) / 16; }
int RowEdge(int row, int height) { return height * (4 + 7 * row) / 64; }

// CRC-8 (polynomial 0x07) of the data bits, inverted so that an all-black picture fails the check.
std::uint32_t CheckBits(std::uint32_t data) {
  std::uint32_t crc = 0;
  for (int bit = kDataBits - 1; bit >= 0; --bit) {
    const std::uint32_t in = (data >> bit) & 1u;
    const std::uint32_t top = (crc >> 7) & 1u;
    crc = (crc << 1) & 0xFFu;
    if (top != in) {
      crc ^= 0x07u;
    }
  }
  return crc ^ 0xA5u;
}

int Luminance(std::uint32_t argb) {
  const int r = static_cast<int>((argb >> 16) & 0xFF);
  const int g = static_cast<int>((argb >> 8) & 0xFF);
  const int b = static_cast<int>(argb & 0xFF);
  return (77 * r + 150 * g + 29 * b) >> 8;
}

// Cell values are read from the middle half of each cell in both directions, away from edges that
// resampling blurs and codecs ring on. Averages between the thresholds make the code unreadable.
constexpr int kBlackBelow = 96;
constexpr int kWhiteAbove = 160;

int ReadCell(const Bitmap32& picture, const CellRect& cell) {
  const int w = cell.right - cell.left;
  const int h = cell.bottom - cell.top;
  const int x0 = cell.left + w / 4;
  const int y0 = cell.top + h / 4;
  const int x1 = std::max(x0 + 1, cell.left + (3 * w + 3) / 4);
  const int y1 = std::max(y0 + 1, cell.top + (3 * h + 3) / 4);
  long sum = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      sum += Luminance(picture.Pixel(x, y));
    }
  }
  const long average = sum / (static_cast<long>(x1 - x0) * (y1 - y0));
  return average < kBlackBelow ? 0 : average > kWhiteAbove ? 1 : -1;
}

}  // namespace

CellRect Cell(int index, int width, int height) {
  const int column = index % kColumns;
  const int row = index / kColumns;
  return {ColumnEdge(column, width), RowEdge(row, height), ColumnEdge(column + 1, width), RowEdge(row + 1, height)};
}

CellRect CodeArea(int width, int height) {
  return {ColumnEdge(0, width), RowEdge(0, height), ColumnEdge(kColumns, width), RowEdge(kRows, height)};
}

std::uint32_t CodeWord(std::int64_t frame) {
  const auto data = static_cast<std::uint32_t>(frame) & ((1u << kDataBits) - 1);
  return data | (CheckBits(data) << kDataBits);
}

}  // namespace kesta::framecode

namespace kesta {

std::int64_t ReadFrameNumber(const Bitmap32& picture) {
  using namespace framecode;
  // Below this size a cell has no middle pixels of its own.
  if (picture.Width() < 16 || picture.Height() < 16) {
    return -1;
  }
  std::uint32_t word = 0;
  for (int i = 0; i < kCells; ++i) {
    const int bit = ReadCell(picture, Cell(i, picture.Width(), picture.Height()));
    if (bit < 0) {
      return -1;
    }
    word |= static_cast<std::uint32_t>(bit) << i;
  }
  const std::uint32_t data = word & ((1u << kDataBits) - 1);
  return CodeWord(data) == word ? static_cast<std::int64_t>(data) : -1;
}

}  // namespace kesta
