#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "graphics/BlankPicture.h"
#include "graphics/JpegCodec.h"
#include "tools/TestMovie.h"

namespace kesta {
namespace {

Bitmap32 Flat(std::uint32_t argb) { return Bitmap32(320, 240, argb); }

// Each channel of every pixel scaled by factor / 16: a scene as dark as a night shot.
Bitmap32 Darkened(Bitmap32 picture, std::uint32_t factor) {
  for (std::int32_t y = 0; y < picture.Height(); ++y) {
    for (std::uint32_t& pixel : picture.Row(y)) {
      const std::uint32_t r = ((pixel >> 16) & 0xFFu) * factor / 16;
      const std::uint32_t g = ((pixel >> 8) & 0xFFu) * factor / 16;
      const std::uint32_t b = (pixel & 0xFFu) * factor / 16;
      pixel = 0xFF000000u | r << 16 | g << 8 | b;
    }
  }
  return picture;
}

// Black with grain of up to +-12 on every pixel, as a noisy black fade carries it.
Bitmap32 GrainyBlack() {
  Bitmap32 picture = Flat(0xFF101010u);
  std::uint32_t seed = 12345;
  for (std::int32_t y = 0; y < picture.Height(); ++y) {
    for (std::uint32_t& pixel : picture.Row(y)) {
      seed = seed * 1103515245u + 12345u;
      const std::uint32_t v = 16 + ((seed >> 16) % 25) - 12;
      pixel = 0xFF000000u | v << 16 | v << 8 | v;
    }
  }
  return picture;
}

// A one-colour card with one short line of white title text (a few letters' worth of strokes).
Bitmap32 CardWithTitle() {
  Bitmap32 picture = Flat(0xFF202060u);
  for (std::int32_t x = 120; x < 200; x += 6) {
    for (std::int32_t y = 110; y < 126; ++y) {
      picture.SetPixel(x, y, 0xFFFFFFFFu);
      picture.SetPixel(x + 1, y, 0xFFFFFFFFu);
    }
  }
  return picture;
}

Bitmap32 ThroughJpeg(const Bitmap32& picture) {
  Bitmap32 decoded;
  EXPECT_TRUE(DecodeJPEG(EncodeJPEG(picture, 25, false), decoded));
  return decoded;
}

TEST(BlankPicture, OneColourIsBlankAndEveryRealPictureIsNot) {
  const struct {
    const char* name;
    std::function<Bitmap32()> make;
    bool blank;
  } cases[] = {
      {"black", [] { return Flat(0xFF000000u); }, true},
      {"video black", [] { return Flat(0xFF101010u); }, true},
      {"white", [] { return Flat(0xFFFFFFFFu); }, true},
      {"one-colour title card", [] { return Flat(0xFF1A2B6Cu); }, true},
      {"grainy black", GrainyBlack, true},
      {"white through a poor JPEG", [] { return ThroughJpeg(Flat(0xFFF0F0F0u)); }, true},
      {"one pixel", [] { return Bitmap32(1, 1, 0xFF808080u); }, true},
      {"test-movie frame", [] { return TestFramePicture(37, 320, 240); }, false},
      {"test-movie frame, small", [] { return TestFramePicture(5, 48, 36); }, false},
      {"dark scene (an eighth of the light)", [] { return Darkened(TestFramePicture(37, 320, 240), 2); }, false},
      {"darker scene (a sixteenth of the light)", [] { return Darkened(TestFramePicture(37, 320, 240), 1); }, false},
      {"title card with a line of text", CardWithTitle, false},
  };
  for (const auto& c : cases) {
    const Bitmap32 picture = c.make();
    const double spread = LumaSpread(picture);
    // Both kinds keep a clear margin to the threshold, so codec noise cannot tip them over.
    if (c.blank) {
      EXPECT_LT(spread, kBlankLumaSpread / 2) << c.name;
    } else {
      EXPECT_GT(spread, kBlankLumaSpread * 2) << c.name;
    }
    EXPECT_EQ(IsBlankPicture(picture), c.blank) << c.name << ", spread " << spread;
  }
}

TEST(BlankPicture, SpreadIsTheStandardDeviationOfTheCellLumas) {
  // Left half black, right half white: every 32 x 32 cell is one or the other,
  // so the cells' lumas are 0 and 255 in equal numbers and their spread is 127.5.
  Bitmap32 halves(64, 64, 0xFF000000u);
  for (std::int32_t y = 0; y < 64; ++y) {
    for (std::int32_t x = 32; x < 64; ++x) halves.SetPixel(x, y, 0xFFFFFFFFu);
  }
  EXPECT_NEAR(LumaSpread(halves), 127.5, 0.5);
  EXPECT_EQ(LumaSpread(Bitmap32()), 0.0);
}

}  // namespace
}  // namespace kesta
