#pragma once

#include <ostream>

#include "graphics/Bitmap32.h"

namespace kesta {

// Writes bitmap (alpha dropped) to out as an 8-bit truecolour PNG without
// interlacing, deflated at compression_level (0 to 9), each row filtered with
// the best of Sub, Up, Average and Paeth. Throws kesta::Error with libpng's reason.
void WritePNG(const Bitmap32& bitmap, int compression_level, std::ostream& out);

}  // namespace kesta
