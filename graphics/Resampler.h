#pragma once

#include "graphics/Bitmap32.h"
#include "graphics/Kernel.h"

namespace kesta {

// Stretches the whole of source onto the whole of target, whatever the two sizes, with the
// kernel (widened by the reduction factor when shrinking) sampled through a table of 32
// values per unit with linear interpolation. Edges are clamped; every target pixel is
// replaced. The target keeps its size; an empty source or target leaves the target as it is.
void Resample(const Bitmap32& source, Bitmap32& target, const TCustomKernel& kernel);

}  // namespace kesta
