#pragma once

#include <ostream>

#include "graphics/Bitmap32.h"

namespace kesta {

// Writes bitmap (alpha dropped) to out as an 8-bit truecolour PNG without
// interlacing, each row filtered with the best of Sub, Up, Average and Paeth,
// deflated at compression_level (0 to 9 as in zlib: 0 stores, 9 compresses
// most). Throws kesta::Error for an empty bitmap or a failed write.
void WritePNG(const Bitmap32& bitmap, int compression_level, std::ostream& out);

}  // namespace kesta
