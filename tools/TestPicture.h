#pragma once

#include <cstdint>

namespace kesta {

// A picture in planar YUV 4:2:0 (video range), as the encoders take it.
struct YuvPlanes {
  std::uint8_t* y;
  std::uint8_t* u;
  std::uint8_t* v;
  int y_stride, u_stride, v_stride;
  int width, height;
};

// Draws frame n: a diagonal gradient that moves with n, a coloured box that crosses the lower half,
// and the frame code of n on grey in the upper half.
void DrawTestPicture(std::int64_t frame, const YuvPlanes& planes);

}  // namespace kesta
