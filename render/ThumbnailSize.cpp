/*
 * Gets both thumbnail sides from one given side and the output's shape.
 */
#include "render/ThumbnailSize.h"

#include "core/Rounding.h"

namespace kesta {

ThumbnailSize ThumbnailSizeFor(bool pixels, std::int32_t size, std::int32_t frame_width, double aspect) {
  const double f = pixels ? size : static_cast<double>(Round(static_cast<double>(frame_width) * size / 100.0));
  // 25 percent of 1280 makes f 320, and aspect 0.5625 gives 320 x 180.
  if (aspect <= 1) return {static_cast<std::int32_t>(f), static_cast<std::int32_t>(Round(f * aspect))};
  // 320 pixels at aspect 2 give 160 x 320.
  return {static_cast<std::int32_t>(Round(f / aspect)), static_cast<std::int32_t>(f)};
}

}  // namespace kesta
