/*
 * Measures how much the brightness varies across a picture. LumaSpread divides it into a grid,
 * CellLuma estimates each cell's mean from sparse samples, and the standard deviation of those
 * means is compared with the threshold in IsBlankPicture.
 */
#include "graphics/BlankPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kesta {
namespace {

constexpr std::int32_t kCellsPerSide = 32;
// Samples per cell side: enough to average noise out, few enough that a
// large frame costs no more than a small one.
constexpr std::int32_t kSamplesPerCellSide = 8;

// BT.601 luma of an 0xAARRGGBB pixel, times 256.
std::uint32_t Luma256(std::uint32_t argb) {
  // The weights add up to 256, so white gives 255 * 256 and CellLuma's division by 256 returns it
  // to 255.
  return 77u * ((argb >> 16) & 0xFFu) + 150u * ((argb >> 8) & 0xFFu) + 29u * (argb & 0xFFu);
}

// The mean luma (0..255) of one cell, from a grid of samples spread over it.
double CellLuma(const Bitmap32& picture, std::int32_t left, std::int32_t top, std::int32_t right,
                std::int32_t bottom) {
  // The step is at least 1, or the loops would never advance in cells under 8 pixels.
  const std::int32_t step_x = std::max(1, (right - left) / kSamplesPerCellSide);
  const std::int32_t step_y = std::max(1, (bottom - top) / kSamplesPerCellSide);
  const std::uint32_t* pixels = picture.Data();
  const auto stride = static_cast<std::size_t>(picture.Width());
  std::uint64_t sum = 0;
  std::uint64_t count = 0;
  for (std::int32_t y = top; y < bottom; y += step_y) {
    const std::uint32_t* row = pixels + static_cast<std::size_t>(y) * stride;
    for (std::int32_t x = left; x < right; x += step_x) sum += Luma256(row[x]);
    // Rounded up to match the inner loop: a cell 60 wide has step 7 and takes 9 samples, at 0, 7
    // and so on to 56.
    count += static_cast<std::uint64_t>((right - left + step_x - 1) / step_x);
  }
  return static_cast<double>(sum) / (256.0 * static_cast<double>(count));
}

}  // namespace

double LumaSpread(const Bitmap32& picture) {
  if (picture.Empty()) return 0;
  const std::int32_t columns = std::min(kCellsPerSide, picture.Width());
  const std::int32_t rows = std::min(kCellsPerSide, picture.Height());
  double sum = 0;
  double sum_of_squares = 0;
  for (std::int32_t row = 0; row < rows; ++row) {
    // Neighbouring cells share a bound, so no pixel falls between them: at width 100 the columns
    // run 0 to 3, 3 to 6, and finally 96 to 100. No cell is empty, because there are never more
    // cells than pixels, so CellLuma does not divide by zero.
    const std::int32_t top = static_cast<std::int32_t>(std::int64_t{row} * picture.Height() / rows);
    const std::int32_t bottom = static_cast<std::int32_t>(std::int64_t{row + 1} * picture.Height() / rows);
    for (std::int32_t column = 0; column < columns; ++column) {
      const std::int32_t left = static_cast<std::int32_t>(std::int64_t{column} * picture.Width() / columns);
      const std::int32_t right = static_cast<std::int32_t>(std::int64_t{column + 1} * picture.Width() / columns);
      const double luma = CellLuma(picture, left, top, right, bottom);
      sum += luma;
      sum_of_squares += luma * luma;
    }
  }
  const double cells = static_cast<double>(columns) * rows;
  const double mean = sum / cells;
  // Rounding can push the variance of a flat picture just below zero; without the clamp the root
  // would be NaN, which compares false and would read as not blank.
  return std::sqrt(std::max(0.0, sum_of_squares / cells - mean * mean));
}

bool IsBlankPicture(const Bitmap32& picture) { return LumaSpread(picture) < kBlankLumaSpread; }

}  // namespace kesta
