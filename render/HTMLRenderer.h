#pragma once

#include <string>
#include <vector>

#include "render/FileRenderer.h"
#include "render/IndexPage.h"

namespace kesta {

// The HTML index page: frame files, thumbnails and index.html, which links
// every thumbnail to its frame under the movie's name, the user's description
// and a line of video and audio facts. A frame whose file or thumbnail could
// not be written is not linked.
class THTMLRenderer : public TFileRenderer {
public:
  void WriteFrame(const FrameCapture& frame) override;
  void EndRender(const std::string& warning) override;

  // The page being built, one entry per line (UTF-8; written as windows-1252).
  const std::vector<std::string>& Lines() const { return lines_; }
  const IndexPageTexts& PageTexts() const { return texts_; }

protected:
  void Begin() override;

private:
  std::vector<std::string> lines_;
  IndexPageTexts texts_;
};

// The names the "Renderer" setting gives the HTML index page.
class THTMLPageRenderer final : public THTMLRenderer {};

class THTMLGalleryRenderer final : public THTMLRenderer {};

class THTMLFlashRenderer final : public THTMLRenderer {};

class THTMLFlashSlideshowRenderer final : public THTMLRenderer {};

}  // namespace kesta
