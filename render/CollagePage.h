#pragma once

#include <cstdint>

#include "graphics/Bitmap32.h"
#include "render/CollageGeometry.h"

namespace kesta {

// The collage page being filled: a picture in the page colour that takes the
// thumbnails of one page in their cells until it is written.
class CollagePage {
public:
  // Sizes the page from the geometry and fills it with the page colour (0x00BBGGRR).
  // Throws "Collage page too large: <w> x <h> pixels" for a page the encoders
  // cannot hold or that would take more than a gigabyte.
  void Allocate(const CollageGeometry& geometry, std::uint32_t back_color);

  // Draws a thumbnail into cell k of the page (k < pictures per page).
  void Place(std::int32_t k, const Bitmap32& thumbnail);
  // Whether the page holds thumbnails that were not written yet.
  bool Pending() const { return pending_; }
  // Empties the page for the next thumbnails, once it was written.
  void Clear();

  const CollageGeometry& Geometry() const { return geometry_; }
  Bitmap32& Picture() { return picture_; }
  const Bitmap32& Picture() const { return picture_; }

private:
  CollageGeometry geometry_;
  std::uint32_t back_color_ = 0;
  Bitmap32 picture_;
  bool pending_ = false;
};

}  // namespace kesta
