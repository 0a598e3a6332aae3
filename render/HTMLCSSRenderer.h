#pragma once

#include <string>
#include <vector>

#include "render/ThumbnailRenderer.h"

namespace kesta {

// The web gallery: frame files and thumbnails numbered without zero fill, and
// gallery.xml, which tells a gallery page how many there are and how they are named.
class THTMLCSSRenderer : public TThumbnailRenderer {
public:
  THTMLCSSRenderer();

  void BeginRender() override;
  void EndRender() override;

  // The document gallery.xml receives, one entry per line.
  const std::vector<std::string>& GalleryLines() const { return gallery_lines_; }

protected:
  std::string_view ClassName() const override { return "THTMLCSSRenderer"; }

private:
  std::vector<std::string> gallery_lines_;
};

}  // namespace kesta
