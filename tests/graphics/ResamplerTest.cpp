/*
 * Checks Resample against a slow floating-point computation of the same filter, allowing a
 * difference of 1 per channel, and against cases whose exact result is known beforehand.
 * DirectWeights turns a kernel into one row of weights per target position, ReferenceResample
 * applies those rows across and down, and LargestChannelDifference tells how far two pictures are
 * apart. Resampled produces the picture under test. Several tests loop over KernelTable, so a
 * kernel added there enters them by itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/Kernel.h"
#include "graphics/Resampler.h"

namespace kesta {
namespace {

// No two rows or columns alike, each channel its own pattern, with hard edges and ramps.
Bitmap32 AsymmetricPicture(std::int32_t width, std::int32_t height) {
  Bitmap32 picture(width, height);
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      // The last column reaches 255, and the max keeps a picture one pixel wide from dividing by
      // zero.
      const std::uint32_t red = static_cast<std::uint32_t>(x * 255 / std::max(width - 1, 1));
      const std::uint32_t green = static_cast<std::uint32_t>((x * x + 3 * y) * 37 % 256);
      const std::uint32_t blue = (x + 2 * y) % 7 < 3 ? 240u : 15u;
      const std::uint32_t alpha = static_cast<std::uint32_t>(255 - y * 200 / std::max(height - 1, 1));
      picture.SetPixel(x, y, alpha << 24 | red << 16 | green << 8 | blue);
    }
  }
  return picture;
}

// The weights of one axis computed straight from the kernel, without table or fixed point.
std::vector<std::vector<double>> DirectWeights(std::int32_t from, std::int32_t to, const TCustomKernel& kernel) {
  const double scale = static_cast<double>(from) / to;
  // When shrinking, the kernel is widened by the scale to take in the source pixels between two
  // targets; when enlarging it keeps its own width. From 43 to 13 the stretch is about 3.31, from
  // 11 to 37 it is 1.
  const double stretch = std::max(scale, 1.0);
  std::vector<std::vector<double>> weights(static_cast<std::size_t>(to), std::vector<double>(static_cast<std::size_t>(from)));
  for (std::int32_t i = 0; i < to; ++i) {
    // Pixel centres lie at half positions, hence the 0.5 added before scaling and taken off after
    // it. Going from 6 to 3, target 0 is centred at 0.5, midway between source pixels 0 and 1.
    const double center = (i + 0.5) * scale - 0.5;
    double sum = 0;
    for (std::int32_t j = static_cast<std::int32_t>(std::floor(center - kernel.Width() * stretch)) - 1;
         j <= static_cast<std::int32_t>(std::ceil(center + kernel.Width() * stretch)) + 1; ++j) {
      const double weight = kernel.Filter((j - center) / stretch);
      // Positions outside the source give their weight to the nearest edge pixel, so several j can
      // add to one entry.
      weights[static_cast<std::size_t>(i)][static_cast<std::size_t>(std::clamp(j, 0, from - 1))] += weight;
      sum += weight;
    }
    // Sampled kernel values need not add up to 1; without this division a flat area would change
    // its brightness.
    for (double& weight : weights[static_cast<std::size_t>(i)]) weight /= sum;
  }
  return weights;
}

Bitmap32 ReferenceResample(const Bitmap32& source, std::int32_t width, std::int32_t height, const TCustomKernel& kernel) {
  const auto across = DirectWeights(source.Width(), width, kernel);
  const auto down = DirectWeights(source.Height(), height, kernel);
  Bitmap32 target(width, height);
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      std::uint32_t pixel = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        double sum = 0;
        for (std::int32_t sy = 0; sy < source.Height(); ++sy) {
          for (std::int32_t sx = 0; sx < source.Width(); ++sx) {
            // The filter is separable, so a source pixel's weight is the product of its row and
            // column weights. Each target pixel visits the whole source, which is affordable only
            // for small pictures.
            sum += down[static_cast<std::size_t>(y)][static_cast<std::size_t>(sy)] *
                   across[static_cast<std::size_t>(x)][static_cast<std::size_t>(sx)] *
                   static_cast<double>((source.Pixel(sx, sy) >> shift) & 0xFFu);
          }
        }
        // Kernels with negative lobes can overshoot at hard edges. A sum of 258.3 must become 255,
        // as 258 would spill into the next channel's bits.
        pixel |= static_cast<std::uint32_t>(std::clamp(std::lround(sum), 0L, 255L)) << shift;
      }
      target.SetPixel(x, y, pixel);
    }
  }
  return target;
}

// Both bitmaps must have the same size, since the loops follow the first one only.
int LargestChannelDifference(const Bitmap32& a, const Bitmap32& b) {
  int largest = 0;
  for (std::int32_t y = 0; y < a.Height(); ++y) {
    for (std::int32_t x = 0; x < a.Width(); ++x) {
      for (int shift = 0; shift < 32; shift += 8) {
        const int difference = std::abs(static_cast<int>((a.Pixel(x, y) >> shift) & 0xFFu) -
                                        static_cast<int>((b.Pixel(x, y) >> shift) & 0xFFu));
        largest = std::max(largest, difference);
      }
    }
  }
  return largest;
}

Bitmap32 Resampled(const Bitmap32& source, std::int32_t width, std::int32_t height, const TCustomKernel& kernel) {
  // The fill pattern makes a target pixel that Resample leaves unwritten show up as a difference.
  Bitmap32 target(width, height, 0x12345678u);
  Resample(source, target, kernel);
  return target;
}

// The table's linear interpolation blurs the box's jump at 0.5 over 1/32 of a pixel, so the box
// is checked on its own below; every continuous kernel must agree with the direct computation.
TEST(Resampler, MatchesDirectComputationDownAndUp) {
  // The sizes cover a reduction by uneven factors, a width that barely changes beside a strongly
  // reduced height, and an enlargement of both axes.
  const Bitmap32 large = AsymmetricPicture(43, 29);
  const Bitmap32 small = AsymmetricPicture(11, 8);
  for (const KernelEntry& entry : KernelTable()) {
    const auto kernel = entry.Create();
    const std::string name(kernel->Name());
    if (name == "Box") continue;
    EXPECT_LE(LargestChannelDifference(Resampled(large, 13, 9, *kernel), ReferenceResample(large, 13, 9, *kernel)), 1) << name;
    EXPECT_LE(LargestChannelDifference(Resampled(large, 40, 7, *kernel), ReferenceResample(large, 40, 7, *kernel)), 1) << name;
    EXPECT_LE(LargestChannelDifference(Resampled(small, 37, 23, *kernel), ReferenceResample(small, 37, 23, *kernel)), 1) << name;
  }
}

// At these factors the box's jump does no harm. Doubling puts the targets 0.25 from their source
// pixel and 0.75 from the next; halving gives the same two distances once divided by the stretch
// of 2.
TEST(Resampler, BoxAveragesBlocksWhenHalvingAndRepeatsPixelsWhenDoubling) {
  const auto box = CreateKernel(1);
  const Bitmap32 picture = AsymmetricPicture(6, 4);
  const Bitmap32 half = Resampled(picture, 3, 2, *box);
  const Bitmap32 twice = Resampled(picture, 12, 8, *box);
  for (std::int32_t y = 0; y < 4; ++y) {
    for (std::int32_t x = 0; x < 6; ++x) {
      for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
        EXPECT_EQ(twice.Pixel(2 * x + dx, 2 * y + dy), picture.Pixel(x, y)) << x << "," << y;
      }
      if (x % 2 != 0 || y % 2 != 0) continue;
      for (int shift = 0; shift < 32; shift += 8) {
        std::uint32_t sum = 0;
        for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) sum += (picture.Pixel(x + dx, y + dy) >> shift) & 0xFFu;
        // Adding 2 before the division rounds halves up: a sum of 10 gives 3, a sum of 9 gives 2.
        EXPECT_EQ((half.Pixel(x / 2, y / 2) >> shift) & 0xFFu, (sum + 2) / 4) << x << "," << y << " bits " << shift;
      }
    }
  }
}

// Equality is exact here, so weights that add up to slightly less than one are caught: 1% missing
// would turn the channel value 192 into 190. The size 5 x 61 shrinks one axis while enlarging the
// other.
TEST(Resampler, FlatPictureStaysFlatThroughEveryKernelAndScale) {
  const std::uint32_t color = 0x80C03F17u;
  const Bitmap32 flat(37, 23, color);
  const std::pair<std::int32_t, std::int32_t> sizes[] = {{37, 23}, {10, 7}, {80, 50}, {5, 61}, {1, 1}, {300, 2}};
  for (const KernelEntry& entry : KernelTable()) {
    const auto kernel = entry.Create();
    for (const auto& [width, height] : sizes) {
      EXPECT_EQ(Resampled(flat, width, height, *kernel), Bitmap32(width, height, color))
          << kernel->Name() << " to " << width << "x" << height;
    }
  }
}

TEST(Resampler, SameSizeIsIdentityForInterpolatingKernelsOnly) {
  const Bitmap32 picture = AsymmetricPicture(23, 17);
  for (const KernelEntry& entry : KernelTable()) {
    const auto kernel = entry.Create();
    // At equal size each target centre falls on a source pixel, so the kernel is sampled at whole
    // distances. An interpolating kernel is zero there except at distance 0; these two also weigh
    // the neighbours and must alter the picture.
    const bool smoothing = kernel->Name() == "Spline" || kernel->Name() == "Mitchell";
    EXPECT_EQ(Resampled(picture, 23, 17, *kernel) == picture, !smoothing) << kernel->Name();
  }
}

TEST(Resampler, TinySourcesAndTargetsAndEmptyBitmaps) {
  const auto lanczos = CreateKernel(0);
  EXPECT_EQ(Resampled(Bitmap32(1, 1, 0xFF336699u), 5, 3, *lanczos), Bitmap32(5, 3, 0xFF336699u));
  const Bitmap32 picture = AsymmetricPicture(3, 2);
  EXPECT_LE(LargestChannelDifference(Resampled(picture, 1, 1, *lanczos), ReferenceResample(picture, 1, 1, *lanczos)), 1);

  // An empty source must leave the target as it was, which the fill colour reveals.
  Bitmap32 untouched(4, 4, 0xFFABCDEFu);
  Resample(Bitmap32(), untouched, *lanczos);
  EXPECT_EQ(untouched, Bitmap32(4, 4, 0xFFABCDEFu));
  Bitmap32 empty;
  Resample(picture, empty, *lanczos);
  EXPECT_TRUE(empty.Empty());
}

}  // namespace
}  // namespace kesta
