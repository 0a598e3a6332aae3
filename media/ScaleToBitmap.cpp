/*
 * Scales into a temporary buffer with padded rows, then copies just the bitmap's own pixels out of
 * each row.
 */
#include "media/ScaleToBitmap.h"

#include <algorithm>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

namespace kesta {

void ScaleToBitmap(SwsContext* scaler, const std::uint8_t* const source[], const int source_strides[],
                   int source_height, Bitmap32& bitmap) {
  constexpr int kPadPixels = 64;
  const int width = bitmap.Width();
  // Rounds up to a multiple of 16 with at least 64 spare pixels: width 100 gives 179 / 16 * 16 =
  // 176, so 76 spare.
  const int stride_pixels = (width + kPadPixels + 15) / 16 * 16;
  std::vector<std::uint32_t> padded(static_cast<std::size_t>(stride_pixels) * (bitmap.Height() + 1));
  std::uint8_t* target[4] = {reinterpret_cast<std::uint8_t*>(padded.data()), nullptr, nullptr, nullptr};
  const int target_strides[4] = {stride_pixels * 4, 0, 0, 0};
  sws_scale(scaler, source, source_strides, 0, source_height, target, target_strides);
  for (int y = 0; y < bitmap.Height(); ++y) {
    const auto* row = padded.data() + static_cast<std::size_t>(y) * stride_pixels;
    std::copy(row, row + width, bitmap.Row(y).begin());
  }
}

}  // namespace kesta
