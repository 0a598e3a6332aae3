#include <gtest/gtest.h>

#include "graphics/CaptionLayout.h"

namespace kesta {
namespace {

struct OriginCase {
  std::int32_t Position;
  bool Collage;
  CaptionPoint Expected;
};

TEST(CaptionLayout, OriginAtEveryPosition) {
  // 320 x 240 with a 100 x 16 text: margins Round(9.6) = 10 across and Round(4.8) = 5 down;
  // on a collage page the horizontal margin is MarginX (here 80).
  const OriginCase cases[] = {
      {0, false, {210, 219}}, {1, false, {110, 219}}, {2, false, {10, 219}},
      {3, false, {50, 112}},  {4, false, {210, 112}}, {5, false, {110, 112}},
      {6, false, {10, 5}},    {7, false, {110, 5}},   {8, false, {210, 5}},
      {3, true, {80, 112}},   {0, true, {140, 219}},  {6, true, {80, 5}},
      {9, false, {210, 219}}, {-1, false, {210, 219}},
  };
  for (const OriginCase& c : cases) {
    EXPECT_EQ(CaptionOrigin(320, 240, {100, 16}, c.Position, c.Collage, 80), c.Expected)
        << "position " << c.Position << (c.Collage ? " collage" : "");
  }
}

TEST(CaptionLayout, HalvesTruncateAndTextWiderThanBitmapGoesNegative) {
  // W/2 - tw/2 halves each term: 101/2 - 33/2 = 50 - 16 = 34, and 50/2 - 11/2 = 20.
  EXPECT_EQ(CaptionOrigin(101, 50, {33, 11}, 5, false, 0), (CaptionPoint{34, 20}));
  EXPECT_EQ(CaptionOrigin(100, 100, {300, 20}, 0, false, 0), (CaptionPoint{-203, 78}));
}

TEST(CaptionLayout, OutlineColourFollowsIntensity) {
  // Intensity (61 R + 174 G + 21 B) / 256 for grey levels 0, 128, 129, 255; colours are 0x00BBGGRR.
  const struct {
    std::uint32_t Color;
    std::uint32_t Outline;
  } cases[] = {
      {0x000000, 0xFFFFFFFF}, {0x808080, 0xFFFFFFFF}, {0x818181, 0xFF000000}, {0xFFFFFF, 0xFF000000},
      {0x0000FF, 0xFFFFFFFF},  // pure red: intensity 60
      {0x00FF00, 0xFF000000},  // pure green: intensity 173
  };
  for (const auto& c : cases) EXPECT_EQ(ChooseOutlineColor(c.Color), c.Outline) << std::hex << c.Color;
}

}  // namespace
}  // namespace kesta
