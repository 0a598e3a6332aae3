#pragma once

#include <cstdint>
#include <string>

#include "render/ThumbnailRenderer.h"

namespace kesta {

// The web gallery: frame files and thumbnails numbered without zero fill, and
// gallery.xml, which tells a gallery page how many there are and how they are
// named: the captures from the first whose frame file and thumbnail were both written.
class THTMLCSSRenderer : public TThumbnailRenderer {
public:
  THTMLCSSRenderer();

  void WriteFrame(const FrameCapture& frame) override;
  void EndRender(const std::string& warning) override;

protected:
  void Begin() override { listed_ = 0; }

private:
  std::int32_t listed_ = 0;
};

}  // namespace kesta
