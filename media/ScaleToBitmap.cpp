#include "media/ScaleToBitmap.h"

#include <algorithm>
#include <memory>

extern "C" {
#include <libswscale/swscale.h>
}

namespace kesta {

void ScaleToBitmap(SwsContext* scaler, const std::uint8_t* const source[], const int source_strides[],
                   int source_height, Bitmap32& bitmap) {
  constexpr int kPadPixels = 64;
  const int width = bitmap.Width();
  if (width % 16 == 0) {
    // Rows of whole vectors: the scaler writes within each row, straight into the bitmap.
    std::uint8_t* target[4] = {reinterpret_cast<std::uint8_t*>(bitmap.Data()), nullptr, nullptr, nullptr};
    const int target_strides[4] = {width * 4, 0, 0, 0};
    sws_scale(scaler, source, source_strides, 0, source_height, target, target_strides);
    return;
  }
  const int stride_pixels = (width + kPadPixels + 15) / 16 * 16;
  // Every pixel of the rows copied out is written by the scaler first: the buffer is not cleared.
  const auto padded = std::make_unique_for_overwrite<std::uint32_t[]>(static_cast<std::size_t>(stride_pixels) *
                                                                      (bitmap.Height() + 1));
  std::uint8_t* target[4] = {reinterpret_cast<std::uint8_t*>(padded.get()), nullptr, nullptr, nullptr};
  const int target_strides[4] = {stride_pixels * 4, 0, 0, 0};
  sws_scale(scaler, source, source_strides, 0, source_height, target, target_strides);
  for (int y = 0; y < bitmap.Height(); ++y) {
    const auto* row = padded.get() + static_cast<std::size_t>(y) * stride_pixels;
    std::copy(row, row + width, bitmap.Row(y).begin());
  }
}

}  // namespace kesta
