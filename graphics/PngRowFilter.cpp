#include "graphics/PngRowFilter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace kesta {
namespace {

constexpr std::size_t kPixelBytes = 3;

// The neighbour (left a, above b, above left c) closest to a + b - c, in that
// order on a tie; written without branches, which picture noise would defeat.
int PaethPredictor(int a, int b, int c) {
  const int to_a = std::abs(b - c), to_b = std::abs(a - c), to_c = std::abs(a + b - 2 * c);
  const int b_or_c = to_b <= to_c ? b : c;
  return to_a <= std::min(to_b, to_c) ? a : b_or_c;
}

// Writes row less what predict(left, above, above left) makes of each byte's
// neighbours to out and returns the sum of the results read as signed bytes.
// row and prior are preceded by a pixel of zeros, the left neighbours of the
// first pixel; prior is all zero for the first row.
template <typename Predictor>
std::size_t FilterRow(const std::uint8_t* row, const std::uint8_t* prior, std::size_t count, std::uint8_t* out,
                      Predictor predict) {
  std::size_t cost = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const auto value = static_cast<std::uint8_t>(row[i] - predict(row[i - kPixelBytes], prior[i], prior[i - kPixelBytes]));
    out[i] = value;
    cost += std::min<unsigned>(value, static_cast<std::uint8_t>(-value));
  }
  return cost;
}

// Filters row with PNG filter type 0 (none), 1 (Sub), 2 (Up), 3 (Average) or 4 (Paeth).
std::size_t FilterRow(int type, const std::uint8_t* row, const std::uint8_t* prior, std::size_t count,
                      std::uint8_t* out) {
  switch (type) {
    case 1: return FilterRow(row, prior, count, out, [](int a, int, int) { return a; });
    case 2: return FilterRow(row, prior, count, out, [](int, int b, int) { return b; });
    case 3: return FilterRow(row, prior, count, out, [](int a, int b, int) { return (a + b) / 2; });
    case 4: return FilterRow(row, prior, count, out, PaethPredictor);
    default: return FilterRow(row, prior, count, out, [](int, int, int) { return 0; });
  }
}

// The filter types worth trying: a filter that looks at a neighbour the
// picture cannot have (the row above in a single row, the pixel to the left
// in a single column) gains nothing, so a single row is only Sub-filtered, a
// single column only Up-filtered and a single pixel not filtered.
std::vector<int> OfferedFilters(const Bitmap32& bitmap) {
  const bool one_row = bitmap.Height() == 1, one_column = bitmap.Width() == 1;
  if (one_row && one_column) return {0};
  if (one_row) return {1};
  if (one_column) return {2};
  return {1, 2, 3, 4};
}

void ToRgb(std::span<const std::uint32_t> row, std::uint8_t* rgb) {
  for (const std::uint32_t pixel : row) {
    *rgb++ = static_cast<std::uint8_t>(pixel >> 16);
    *rgb++ = static_cast<std::uint8_t>(pixel >> 8);
    *rgb++ = static_cast<std::uint8_t>(pixel);
  }
}

}  // namespace

std::vector<std::uint8_t> FilteredPngRows(const Bitmap32& bitmap) {
  if (bitmap.Empty()) return {};
  const std::size_t count = static_cast<std::size_t>(bitmap.Width()) * kPixelBytes;
  std::vector<std::uint8_t> rows((count + 1) * static_cast<std::size_t>(bitmap.Height()));
  std::vector<std::uint8_t> prior_row(kPixelBytes + count), current_row(kPixelBytes + count);
  std::vector<std::uint8_t> trial(count);
  const std::vector<int> filters = OfferedFilters(bitmap);
  std::uint8_t* out = rows.data();
  for (std::int32_t y = 0; y < bitmap.Height(); ++y, out += count + 1) {
    const std::uint8_t* row = current_row.data() + kPixelBytes;
    const std::uint8_t* prior = prior_row.data() + kPixelBytes;
    ToRgb(bitmap.Row(y), current_row.data() + kPixelBytes);
    std::size_t best = std::numeric_limits<std::size_t>::max();
    for (const int type : filters) {
      const std::size_t cost = FilterRow(type, row, prior, count, trial.data());
      if (cost < best) {
        best = cost;
        out[0] = static_cast<std::uint8_t>(type);
        std::memcpy(out + 1, trial.data(), count);
      }
    }
    std::swap(prior_row, current_row);
  }
  return rows;
}

}  // namespace kesta
