#include <gtest/gtest.h>

#include <array>

extern "C" {
#include <libavutil/display.h>
}

#include "media/PictureTurn.h"

namespace kesta {
namespace {

// A 3 x 2 picture whose every pixel differs: 0 1 2 over 3 4 5.
Bitmap32 Numbered() {
  Bitmap32 picture(3, 2);
  for (int i = 0; i < 6; ++i) picture.SetPixel(i % 3, i / 3, static_cast<std::uint32_t>(i));
  return picture;
}

Bitmap32 Rows(int width, std::initializer_list<std::uint32_t> pixels) {
  Bitmap32 picture(width, static_cast<int>(pixels.size()) / width);
  int i = 0;
  for (const std::uint32_t pixel : pixels) {
    picture.SetPixel(i % width, i / width, pixel);
    ++i;
  }
  return picture;
}

// Display matrices as FFmpeg writes and reads them, and the pictures players
// show for them (the ffmpeg command line turns the quarter and half turns alike).
TEST(PictureTurnTest, DisplayMatricesTurnAsPlayersShow) {
  const struct {
    double angle;  // FFmpeg's, anticlockwise
    bool mirrored;
    Bitmap32 shown;
  } cases[] = {
      {0, false, Rows(3, {0, 1, 2, 3, 4, 5})},
      {0, true, Rows(3, {2, 1, 0, 5, 4, 3})},
      {90, false, Rows(2, {3, 0, 4, 1, 5, 2})},  // a quarter clockwise, as phones film upright
      {90, true, Rows(2, {0, 3, 1, 4, 2, 5})},
      {-90, false, Rows(2, {2, 5, 1, 4, 0, 3})},
      {-90, true, Rows(2, {5, 2, 4, 1, 3, 0})},
      {180, false, Rows(3, {5, 4, 3, 2, 1, 0})},
      {180, true, Rows(3, {3, 4, 5, 0, 1, 2})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.angle) + (c.mirrored ? " mirrored" : ""));
    std::array<std::int32_t, 9> matrix{};
    av_display_rotation_set(matrix.data(), c.angle);
    if (c.mirrored) av_display_matrix_flip(matrix.data(), 1, 0);
    const PictureTurn turn = TurnOfDisplayMatrix(matrix);
    EXPECT_EQ(Turned(Numbered(), turn), c.shown);
    EXPECT_EQ(turn.SwapsSides(), c.shown.Width() == 2);
    // Writing the turn back gives the same turn, and its inverse restores the stored picture.
    EXPECT_EQ(TurnOfDisplayMatrix(DisplayMatrixOf(turn)), turn);
    EXPECT_EQ(Turned(c.shown, turn.Inverse()), Numbered());
  }
  EXPECT_EQ(ClockwiseTurn(1), TurnOfDisplayMatrix([] {
              std::array<std::int32_t, 9> matrix{};
              av_display_rotation_set(matrix.data(), 90);
              return matrix;
            }()));
}

TEST(PictureTurnTest, MatricesThatAreNoQuarterTurnTurnNothing) {
  std::array<std::int32_t, 9> slanted{};
  av_display_rotation_set(slanted.data(), 45);
  std::array<std::int32_t, 9> scaled{};
  av_display_rotation_set(scaled.data(), 0);
  scaled[0] *= 2;
  for (const auto& matrix : {slanted, scaled, std::array<std::int32_t, 9>{}}) {
    EXPECT_TRUE(TurnOfDisplayMatrix(matrix).IsNone());
  }
  EXPECT_EQ(Turned(Numbered(), PictureTurn{}), Numbered());
}

}  // namespace
}  // namespace kesta
