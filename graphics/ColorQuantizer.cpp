/*
 * Turns a 32-bit bitmap into a palette of at most 256 colours and one index byte per pixel.
 * QuantizeColors first asks FewColors for an exact palette; when there are too many colours,
 * MedianCutPalette splits a histogram into boxes and averages each box into a palette entry.
 * MapWithDiffusion then picks an entry per pixel through NearestColor and spreads the error over
 * the neighbours, so it needs the finished palette.
 */
#include "graphics/ColorQuantizer.h"

#include <algorithm>
#include <array>
#include <limits>
#include <unordered_map>

namespace kesta {
namespace {

constexpr std::size_t kMaxColors = 256;
constexpr int kLevels = 32;  // histogram cells per channel (5 bits)
constexpr int kShift = 3;    // 8-bit channel to 5-bit cell

int Red(std::uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }
int Green(std::uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
int Blue(std::uint32_t c) { return static_cast<int>(c & 0xFF); }
std::uint32_t Rgb(int r, int g, int b) {
  return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) | static_cast<std::uint32_t>(b);
}
// Index of a colour's cell, red most significant; Histogram::At must use the same order. For (255,
// 0, 8) the cells are 31, 0 and 1, so the index is (31 * 32 + 0) * 32 + 1 = 31745.
int Cell(int r, int g, int b) { return ((r >> kShift) * kLevels + (g >> kShift)) * kLevels + (b >> kShift); }

// Pixel count and colour sums of one histogram cell.
struct CellStats {
  std::uint64_t count = 0;
  std::array<std::uint64_t, 3> sum{};
};

class Histogram {
public:
  explicit Histogram(const Bitmap32& bitmap) : cells_(kLevels * kLevels * kLevels) {
    for (std::int32_t y = 0; y < bitmap.Height(); ++y) {
      for (std::uint32_t pixel : bitmap.Row(y)) {
        CellStats& cell = cells_[Cell(Red(pixel), Green(pixel), Blue(pixel))];
        ++cell.count;
        cell.sum[0] += Red(pixel);
        cell.sum[1] += Green(pixel);
        cell.sum[2] += Blue(pixel);
      }
    }
  }
  const CellStats& At(const std::array<int, 3>& cell) const { return cells_[(cell[0] * kLevels + cell[1]) * kLevels + cell[2]]; }

private:
  std::vector<CellStats> cells_;
};

// A box of histogram cells, bounds inclusive, per channel r, g, b.
struct Box {
  std::array<int, 3> low{0, 0, 0};
  std::array<int, 3> high{kLevels - 1, kLevels - 1, kLevels - 1};
  std::uint64_t count = 0;
};

template <typename Visit>
void ForEachCell(const Box& box, Visit visit) {
  std::array<int, 3> c;
  for (c[0] = box.low[0]; c[0] <= box.high[0]; ++c[0])
    for (c[1] = box.low[1]; c[1] <= box.high[1]; ++c[1])
      for (c[2] = box.low[2]; c[2] <= box.high[2]; ++c[2]) visit(c);
}

// Shrinks box to the cells that hold pixels and counts them.
void Shrink(const Histogram& histogram, Box& box) {
  // The bounds start inverted so that the first occupied cell sets both ends. box is replaced only
  // after the scan, because ForEachCell reads its bounds while looping.
  Box tight{{kLevels, kLevels, kLevels}, {-1, -1, -1}, 0};
  ForEachCell(box, [&](const std::array<int, 3>& c) {
    const std::uint64_t count = histogram.At(c).count;
    if (count == 0) return;
    tight.count += count;
    for (int axis = 0; axis < 3; ++axis) {
      tight.low[axis] = std::min(tight.low[axis], c[axis]);
      tight.high[axis] = std::max(tight.high[axis], c[axis]);
    }
  });
  box = tight;
}

// Ties go to the earlier channel: extents of 5, 9 and 9 cells give green (1).
int LongestAxis(const Box& box) {
  int axis = 0;
  for (int a = 1; a < 3; ++a) {
    if (box.high[a] - box.low[a] > box.high[axis] - box.low[axis]) axis = a;
  }
  return axis;
}

bool Splittable(const Box& box) { return box.high != box.low; }

// Splits box along its longest axis where half of its pixels lie on either side.
std::pair<Box, Box> Split(const Histogram& histogram, const Box& box) {
  const int axis = LongestAxis(box);
  std::vector<std::uint64_t> slices(kLevels, 0);
  ForEachCell(box, [&](const std::array<int, 3>& c) { slices[c[axis]] += histogram.At(c).count; });
  // Slices of 10, 50, 20 and 20 pixels at cells 4 to 7 give below = 10, then 60; 60 * 2 >= 100
  // stops at cut 5, so the halves are 4 to 5 and 6 to 7.
  std::uint64_t below = 0;
  int cut = box.low[axis];
  // The cut leaves at least one slice on each side, since box is shrunk to its pixels.
  for (; cut < box.high[axis] - 1; ++cut) {
    below += slices[cut];
    if (below * 2 >= box.count) break;
  }
  Box first = box, second = box;
  first.high[axis] = cut;
  second.low[axis] = cut + 1;
  // Shrinking recounts each half and puts pixels in its outermost slices again, which the next
  // split of that half relies on.
  Shrink(histogram, first);
  Shrink(histogram, second);
  return {first, second};
}

std::vector<std::uint32_t> MedianCutPalette(const Bitmap32& bitmap) {
  const Histogram histogram(bitmap);
  std::vector<Box> boxes(1);
  Shrink(histogram, boxes[0]);
  // Each round replaces the splittable box with the most pixels by its two halves. It ends early
  // when every box is a single cell, so the palette may have fewer than 256 entries.
  while (boxes.size() < kMaxColors) {
    auto largest = boxes.end();
    for (auto it = boxes.begin(); it != boxes.end(); ++it) {
      if (Splittable(*it) && (largest == boxes.end() || it->count > largest->count)) largest = it;
    }
    if (largest == boxes.end()) break;
    auto [first, second] = Split(histogram, *largest);
    *largest = first;
    // push_back can reallocate and invalidate largest, so the first half is stored before it.
    boxes.push_back(second);
  }
  std::vector<std::uint32_t> palette;
  for (const Box& box : boxes) {
    CellStats total;
    ForEachCell(box, [&](const std::array<int, 3>& c) {
      const CellStats& cell = histogram.At(c);
      total.count += cell.count;
      for (int channel = 0; channel < 3; ++channel) total.sum[channel] += cell.sum[channel];
    });
    // Adding half the count rounds to nearest: a sum of 5 over 2 pixels gives (5 + 1) / 2 = 3. The
    // division relies on every box containing pixels.
    auto mean = [&](int channel) { return static_cast<int>((total.sum[channel] + total.count / 2) / total.count); };
    palette.push_back(Rgb(mean(0), mean(1), mean(2)));
  }
  return palette;
}

// Nearest palette entry of a colour, remembered per histogram cell.
class NearestColor {
public:
  explicit NearestColor(const std::vector<std::uint32_t>& palette)
      : palette_(palette), cache_(kLevels * kLevels * kLevels, kUnknown) {}

  std::uint8_t operator()(int r, int g, int b) {
    int& entry = cache_[Cell(r, g, b)];
    if (entry == kUnknown) entry = Search(r | 4, g | 4, b | 4);  // the cell's centre
    return static_cast<std::uint8_t>(entry);
  }

private:
  static constexpr int kUnknown = -1;

  int Search(int r, int g, int b) const {
    int best = 0;
    int best_distance = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < palette_.size(); ++i) {
      const int dr = r - Red(palette_[i]), dg = g - Green(palette_[i]), db = b - Blue(palette_[i]);
      const int distance = dr * dr + dg * dg + db * db;
      if (distance < best_distance) {
        best_distance = distance;
        best = static_cast<int>(i);
      }
    }
    return best;
  }

  // Held by reference: the palette must outlive this object and stay unchanged, or cached entries
  // would no longer fit it.
  const std::vector<std::uint32_t>& palette_;
  std::vector<int> cache_;
};

void MapWithDiffusion(const Bitmap32& bitmap, PalettedImage& image) {
  NearestColor nearest(image.palette);
  const std::size_t width = static_cast<std::size_t>(bitmap.Width());
  // Errors carried to the current and the next row, per channel, with one
  // spare column on either side.
  std::vector<std::array<int, 3>> current(width + 2), next(width + 2);
  for (std::int32_t y = 0; y < bitmap.Height(); ++y) {
    // After the swap, next holds the errors of a row already mapped, which must not be added
    // again.
    std::fill(next.begin(), next.end(), std::array<int, 3>{});
    const auto row = bitmap.Row(y);
    for (std::size_t x = 0; x < width; ++x) {
      const std::uint32_t pixel = row[x];
      const std::array<int, 3>& carried = current[x + 1];
      // Errors are kept in sixteenths and divided only here. The clamp keeps Cell within the
      // histogram's range, and the error below is measured from the clamped value.
      const int r = std::clamp(Red(pixel) + carried[0] / 16, 0, 255);
      const int g = std::clamp(Green(pixel) + carried[1] / 16, 0, 255);
      const int b = std::clamp(Blue(pixel) + carried[2] / 16, 0, 255);
      const std::uint8_t index = nearest(r, g, b);
      image.indices[static_cast<std::size_t>(y) * width + x] = index;
      const std::uint32_t chosen = image.palette[index];
      const std::array<int, 3> error{r - Red(chosen), g - Green(chosen), b - Blue(chosen)};
      for (int channel = 0; channel < 3; ++channel) {
        // An error of 10 sends 70 sixteenths right, 30 below left, 50 below and 10 below right,
        // 160 in total. Column x sits at x + 1, so the spare columns take what falls off the
        // edges.
        current[x + 2][channel] += error[channel] * 7;
        next[x][channel] += error[channel] * 3;
        next[x + 1][channel] += error[channel] * 5;
        next[x + 2][channel] += error[channel];
      }
    }
    std::swap(current, next);
  }
}

// The distinct colours of bitmap, or nothing when there are more than 256.
std::unordered_map<std::uint32_t, std::uint8_t> FewColors(const Bitmap32& bitmap) {
  std::unordered_map<std::uint32_t, std::uint8_t> colors;
  for (std::int32_t y = 0; y < bitmap.Height(); ++y) {
    for (std::uint32_t pixel : bitmap.Row(y)) {
      const std::uint32_t color = pixel & 0xFFFFFFu;
      if (colors.contains(color)) continue;
      // The 257th distinct colour abandons the exact palette, before its index could overflow a
      // byte.
      if (colors.size() == kMaxColors) return {};
      colors.emplace(color, static_cast<std::uint8_t>(colors.size()));
    }
  }
  return colors;
}

}  // namespace

PalettedImage QuantizeColors(const Bitmap32& bitmap) {
  PalettedImage image;
  image.width = bitmap.Width();
  image.height = bitmap.Height();
  image.indices.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
  const auto few = FewColors(bitmap);
  // An empty map also comes from a bitmap without pixels, which takes the exact path below and
  // gets an empty palette.
  if (few.empty() && !bitmap.Empty()) {
    image.palette = MedianCutPalette(bitmap);
    MapWithDiffusion(bitmap, image);
    return image;
  }
  image.palette.resize(few.size());
  for (const auto& [color, index] : few) image.palette[index] = color;
  std::size_t i = 0;
  for (std::int32_t y = 0; y < bitmap.Height(); ++y) {
    for (std::uint32_t pixel : bitmap.Row(y)) image.indices[i++] = few.at(pixel & 0xFFFFFFu);
  }
  return image;
}

}  // namespace kesta
