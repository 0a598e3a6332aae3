#pragma once

#include <cstdint>

#include "graphics/Bitmap32.h"
#include "graphics/Kernel.h"

namespace kesta {

// Resamples frame into thumbnail at width x height (always, even at the frame's own size)
// and draws the thumbnail border.
void MakeThumbnail(const Bitmap32& frame, Bitmap32& thumbnail, std::int32_t width,
                   std::int32_t height, const TCustomKernel& kernel);

// A three-pixel opaque black frame along the bitmap's edges.
void DrawBorder(Bitmap32& bitmap);

}  // namespace kesta
