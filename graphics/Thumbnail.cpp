/*
 * Sizes the thumbnail first, because Resample fills whatever size it finds, and draws the border
 * last, because Resample replaces every pixel.
 */
#include "graphics/Thumbnail.h"

#include "graphics/BitmapOps.h"
#include "graphics/Resampler.h"

namespace kesta {

void MakeThumbnail(const Bitmap32& frame, Bitmap32& thumbnail, std::int32_t width,
                   std::int32_t height, const TCustomKernel& kernel) {
  thumbnail.SetSize(width, height);
  Resample(frame, thumbnail, kernel);
  DrawBorder(thumbnail);
}

void DrawBorder(Bitmap32& bitmap) {
  for (std::int32_t i = 0; i < 3; ++i) {
    FrameRectangle(bitmap, i, i, bitmap.Width() - 1 - i, bitmap.Height() - 1 - i, 0xFF000000u);
  }
}

}  // namespace kesta
