/*
 * Checks the resampling kernels as plain functions of distance. Kernels are created by number or
 * through KernelTable, and both ways must agree with the order of the Resampler setting's list,
 * because the number is a position in that list. Values are compared with closed formulas at
 * chosen points, then symmetry and the zero range are sampled for the whole table.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "core/SettingKeys.h"
#include "graphics/Kernel.h"

namespace kesta {
namespace {

struct KernelPoint {
  std::int32_t Number;
  std::string Name;
  double Width;
  double X;
  double Value;
};

constexpr double kPi = std::numbers::pi;
// The sinc function at 0.5, about 0.6366, is the common factor of the windowed kernels below; each
// row multiplies it by that kernel's window.
const double kSinc05 = 2 / kPi;  // sin(pi/2) / (pi/2)

TEST(Kernel, ValuesAtCharacteristicPoints) {
  // The points favour centres, whole distances and outer edges. Some can be checked by hand:
  // Spline at -1.5 is (2 - 1.5)^3 / 6 = 1/48, and Cubic halfway between pixels has four weights
  // that sum to 2 * 0.5625 - 2 * 0.0625 = 1.
  const KernelPoint points[] = {
      {0, "Lanczos", 3, 0, 1},
      {0, "Lanczos", 3, 1, 0},
      {0, "Lanczos", 3, 0.5, kSinc05 * std::sin(kPi / 6) / (kPi / 6)},
      {0, "Lanczos", 3, -2.5, std::sin(-2.5 * kPi) / (-2.5 * kPi) * std::sin(-2.5 * kPi / 3) / (-2.5 * kPi / 3)},
      {0, "Lanczos", 3, 3, 0},
      {1, "Box", 1, 0.5, 1},
      {1, "Box", 1, -0.5, 1},
      {1, "Box", 1, 0.51, 0},
      {2, "Linear", 1, 0.25, 0.75},
      {2, "Linear", 1, -1, 0},
      {3, "Cosine", 1, 0.5, 0.5},
      {3, "Cosine", 1, 0, 1},
      {4, "Spline", 2, 0, 2.0 / 3},
      {4, "Spline", 2, 1, 1.0 / 6},
      {4, "Spline", 2, -1.5, 1.0 / 48},
      {5, "Cubic", 2, 0, 1},
      {5, "Cubic", 2, 0.5, 0.5625},
      {5, "Cubic", 2, 1.5, -0.0625},
      {5, "Cubic", 2, 1, 0},
      {6, "Mitchell", 2, 0, 8.0 / 9},
      {6, "Mitchell", 2, 1, 1.0 / 18},
      {6, "Mitchell", 2, 2, 0},
      {7, "Gaussian", 3, 0, 1},
      {7, "Gaussian", 3, 0.5, kSinc05 * std::exp2(-0.25 / 1.33)},
      {7, "Gaussian", 3, 3, 0},
      {8, "Blackman", 3, 0.5, kSinc05 * (0.42 + 0.5 * std::cos(kPi / 6) + 0.08 * std::cos(kPi / 3))},
      {8, "Blackman", 3, 0, 1},
      {9, "Hann", 3, 0.5, kSinc05 * (0.5 + 0.5 * std::cos(kPi / 6))},
      {10, "Hamming", 3, -0.5, kSinc05 * (0.54 + 0.46 * std::cos(kPi / 6))},
      {10, "Hamming", 3, 3.5, 0},
      {11, "Sinsh", 3, 0, 1},
      {11, "Sinsh", 3, 0.5, 0.5 / std::sinh(kPi / 4)},
      {11, "Sinsh", 3, 2, 0},
      {12, "Hermite", 2, 0, 1},
      {12, "Hermite", 2, 0.5, 0.5625},  // tension 0, bias 0 is Catmull-Rom
      {12, "Hermite", 2, -1.5, -0.0625},
      {12, "Hermite", 2, 1, 0},
  };
  for (const KernelPoint& point : points) {
    const auto kernel = CreateKernel(point.Number);
    const std::string where = point.Name + " at " + std::to_string(point.X);
    EXPECT_EQ(kernel->Name(), point.Name) << where;
    EXPECT_EQ(kernel->Width(), point.Width) << where;
    EXPECT_NEAR(kernel->Filter(point.X), point.Value, 1e-9) << where;
  }
}

TEST(Kernel, TableFollowsTheResamplerListAndOutsideNumbersGiveLanczos) {
  const auto items = KeyOf(SettingId::Resampler).Items;
  // Must be fatal, since the loop indexes the table by positions in the list.
  ASSERT_EQ(KernelTable().size(), items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Takes the item up to its first space; without a space, find returns npos and substr keeps
    // the whole item.
    const std::string_view word = items[i].substr(0, items[i].find(' '));
    EXPECT_EQ(KernelTable()[i].Create()->Name(), word) << i;
    EXPECT_EQ(CreateKernel(static_cast<std::int32_t>(i))->Name(), word) << i;
  }
  // Valid numbers run from 0 to 12, so 13 is the first one past the end.
  for (const std::int32_t number : {-1, 13, 1000}) EXPECT_EQ(CreateKernel(number)->Name(), "Lanczos") << number;
}

TEST(Kernel, SymmetricAndZeroFromTheWidthOn) {
  for (const KernelEntry& entry : KernelTable()) {
    const auto kernel = entry.Create();
    // The step 0.125 is exact in binary, so x lands exactly on the width, where the value must
    // already be 0.
    for (double x = 0; x <= kernel->Width() + 1; x += 0.125) {
      EXPECT_NEAR(kernel->Filter(x), kernel->Filter(-x), 1e-12) << kernel->Name() << " at " << x;
      if (x >= kernel->Width()) {
        EXPECT_EQ(kernel->Filter(x), 0) << kernel->Name() << " at " << x;
      }
    }
  }
}

}  // namespace
}  // namespace kesta
