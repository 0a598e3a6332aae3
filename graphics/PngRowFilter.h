#pragma once

#include <cstdint>
#include <vector>

#include "graphics/Bitmap32.h"

namespace kesta {

// The bitmap's rows as PNG scanlines of 8-bit RGB (alpha dropped), top to
// bottom: each row is its filter type byte followed by its bytes filtered with
// whichever of Sub, Up, Average and Paeth gives the smallest sum of the bytes
// read as signed values (the first of them on a tie), the choice that keeps
// filtered rows small for deflate. A picture of one row is only Sub-filtered,
// one of one column only Up-filtered, a single pixel not at all. An empty
// bitmap has no rows.
std::vector<std::uint8_t> FilteredPngRows(const Bitmap32& bitmap);

}  // namespace kesta
