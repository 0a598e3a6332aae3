#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "graphics/Bitmap32.h"

namespace kesta {

// How a stored picture is turned (and mirrored) to be shown upright, as a
// movie's display matrix says: the stored pixel (x, y) is shown at
// (a·x + c·y, b·x + d·y), moved into the picture. Each factor is -1, 0 or 1,
// so the turn is one of the quarter turns, each possibly mirrored.
struct PictureTurn {
  int a = 1, b = 0, c = 0, d = 1;

  // True for a quarter turn: the shown picture is as wide as the stored one is high.
  bool SwapsSides() const { return a == 0; }
  bool IsNone() const { return a == 1 && b == 0 && c == 0 && d == 1; }
  // The turn that takes a shown picture back to the stored one.
  PictureTurn Inverse() const { return PictureTurn{a, c, b, d}; }

  friend bool operator==(const PictureTurn&, const PictureTurn&) = default;
};

// The turn by quarter_turns quarter turns clockwise (negative: anticlockwise).
PictureTurn ClockwiseTurn(int quarter_turns);

// The turn of a display matrix (3 x 3, 16.16 fixed point in its first two
// columns, FFmpeg's and the ISO file format's layout). A matrix that is no
// quarter turn (a slant, a scaling) gives no turn.
PictureTurn TurnOfDisplayMatrix(std::span<const std::int32_t, 9> matrix);

// The display matrix of a turn, for writing movies.
std::array<std::int32_t, 9> DisplayMatrixOf(PictureTurn turn);

// The picture as it is shown after the turn.
Bitmap32 Turned(const Bitmap32& picture, PictureTurn turn);

}  // namespace kesta
