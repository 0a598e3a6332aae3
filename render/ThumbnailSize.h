#pragma once

#include <cstdint>

namespace kesta {

struct ThumbnailSize {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
};

// The one thumbnail size of a run: size is pixels or a percentage of frame_width. The value sets the width of a landscape
// or square output (height from aspect = height / width) and the height of a
// portrait output (width from the aspect).
ThumbnailSize ThumbnailSizeFor(bool pixels, std::int32_t size, std::int32_t frame_width, double aspect);

}  // namespace kesta
