#pragma once

#include <cstdint>

#include "graphics/Bitmap32.h"

struct SwsContext;

namespace kesta {

// Runs a scaler set up for RGB32 output of bitmap's size over the source
// planes (source_height rows) into bitmap. libswscale's vector code writes a
// few pixels past the end of a row whose width is not a multiple of 16, so it
// writes into padded rows first.
void ScaleToBitmap(SwsContext* scaler, const std::uint8_t* const source[], const int source_strides[],
                   int source_height, Bitmap32& bitmap);

}  // namespace kesta
