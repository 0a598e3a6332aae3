#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "graphics/Bitmap32.h"
#include "graphics/CaptionFont.h"
#include "render/CollageGeometry.h"

namespace kesta {

// The caption font sized for text on a page Width pixels wide: its own size up
// to 1280 pixels, larger in proportion beyond, so the text reads the same when
// a large page is fitted to a screen.
TCaptionFont PageFont(const TCaptionFont& font, std::int64_t page_width);

// The collage page being filled: a picture in the page colour that takes the
// thumbnails of one page in their cells until it is written.
class CollagePage {
public:
  // Sizes the page from the geometry and fills it with the page colour (0x00BBGGRR).
  // With a label font, each cell gets room under its thumbnail for a line of
  // that font sized for the page (PageFont), dark or light as the page colour asks.
  // Throws "Collage page too large: <w> x <h> pixels" for a page the encoders
  // cannot hold or that would take more than a gigabyte.
  void Allocate(const CollageGeometry& geometry, std::uint32_t back_color,
                const std::optional<TCaptionFont>& label_font = std::nullopt);

  // Draws a thumbnail into cell k of the page (k < pictures per page), and the
  // label centred under it when the page has room for labels.
  void Place(std::int32_t k, const Bitmap32& thumbnail, std::string_view label = {});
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
  std::optional<TCaptionFont> label_font_;
  Bitmap32 picture_;
  bool pending_ = false;
};

}  // namespace kesta
