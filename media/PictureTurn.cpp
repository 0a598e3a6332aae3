/*
 * Converts between quarter turns, 3x3 fixed-point display matrices and a four-factor turn, and
 * redraws a bitmap under such a turn. A stored pixel (x, y) goes to (a*x + c*y, b*x + d*y),
 * shifted so that the result starts at (0, 0).
 */
#include "media/PictureTurn.h"

#include <cstdlib>

namespace kesta {
namespace {

constexpr std::int32_t kOne = 1 << 16;

// -1, 0 or 1 for a factor that is one of them within rounding; 2 otherwise.
int UnitOf(std::int32_t factor) {
  // The slack is 1024 of 65536, exclusive: 65000 counts as 1, while 64512 gives 2.
  constexpr std::int32_t kSlack = kOne / 64;
  if (std::abs(factor) < kSlack) return 0;
  if (std::abs(factor - kOne) < kSlack) return 1;
  if (std::abs(factor + kOne) < kSlack) return -1;
  return 2;
}

}  // namespace

PictureTurn ClockwiseTurn(int quarter_turns) {
  // Adding 4 after the remainder brings negative counts into 0 to 3: -1 becomes 3.
  switch (((quarter_turns % 4) + 4) % 4) {
    case 1: return PictureTurn{0, 1, -1, 0};
    case 2: return PictureTurn{-1, 0, 0, -1};
    case 3: return PictureTurn{0, -1, 1, 0};
    default: return PictureTurn{};
  }
}

PictureTurn TurnOfDisplayMatrix(std::span<const std::int32_t, 9> matrix) {
  const PictureTurn turn{UnitOf(matrix[0]), UnitOf(matrix[1]), UnitOf(matrix[3]), UnitOf(matrix[4])};
  // The 2 from UnitOf is nonzero and would pass the test below, so it is ruled out here; a 45
  // degree matrix ends up as the default turn.
  const bool units = std::abs(turn.a) <= 1 && std::abs(turn.b) <= 1 && std::abs(turn.c) <= 1 && std::abs(turn.d) <= 1;
  const bool straight = (turn.a != 0 && turn.d != 0 && turn.b == 0 && turn.c == 0) ||
                        (turn.a == 0 && turn.d == 0 && turn.b != 0 && turn.c != 0);
  return units && straight ? turn : PictureTurn{};
}

std::array<std::int32_t, 9> DisplayMatrixOf(PictureTurn turn) {
  return {turn.a * kOne, turn.b * kOne, 0, turn.c * kOne, turn.d * kOne, 0, 0, 0, 1 << 30};
}

Bitmap32 Turned(const Bitmap32& picture, PictureTurn turn) {
  if (turn.IsNone()) return picture;
  const std::int32_t width = picture.Width();
  const std::int32_t height = picture.Height();
  const std::int32_t shown_width = turn.SwapsSides() ? height : width;
  const std::int32_t shown_height = turn.SwapsSides() ? width : height;
  // Where the stored corner (0, 0) lands, so that every shown coordinate is from 0 up.
  const std::int32_t origin_x = (turn.a < 0 ? width - 1 : 0) * -turn.a + (turn.c < 0 ? height - 1 : 0) * -turn.c;
  // A 4x2 picture under {0, 1, -1, 0} gets origin (1, 0): stored (0, 0) lands at (1, 0) and stored
  // (3, 1) at (0, 3).
  const std::int32_t origin_y = (turn.b < 0 ? width - 1 : 0) * -turn.b + (turn.d < 0 ? height - 1 : 0) * -turn.d;
  Bitmap32 shown(shown_width, shown_height);
  for (std::int32_t y = 0; y < height; ++y) {
    const auto row = picture.Row(y);
    for (std::int32_t x = 0; x < width; ++x) {
      shown.SetPixel(origin_x + turn.a * x + turn.c * y, origin_y + turn.b * x + turn.d * y, row[static_cast<std::size_t>(x)]);
    }
  }
  return shown;
}

}  // namespace kesta
