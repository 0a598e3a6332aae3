#pragma once

#include <ostream>

#include "graphics/Bitmap32.h"

namespace kesta {

// Writes bitmap to out as a single-image GIF without transparency, its colours
// reduced by QuantizeColors. Throws kesta::Error with giflib's reason.
void WriteGIF(const Bitmap32& bitmap, std::ostream& out);

}  // namespace kesta
