#pragma once

#include <string>

#include "render/FrameRenderer.h"

namespace kesta {

// One image file per frame, or with collage on, pages holding a grid of
// bordered thumbnails each; opens the output folder at the end. A frame or page
// that cannot be written is traced and the run goes on.
class TFileRenderer : public TFrameRenderer {
public:
  void BeginRender() override;
  void PrepareFrame() override;
  void WriteFrame() override;
  void EndRender() override;

  // Name (without folder) of the file the current frame went to.
  const std::string& FileName() const { return file_name_; }

protected:
  std::string_view ClassName() const override { return "TFileRenderer"; }

  // Draws the current frame's thumbnail into its cell of the page.
  void PlaceOnPage(std::int32_t frame_index);
  // Stamps the watermark on the page, writes it to OutputPath and clears it.
  void FlushPage();
  // Writes Thumbnail as "tmb_" + RootName + FrameIndexText + FileExt and returns that name.
  // A failure propagates: without its thumbnail a frame cannot be shown.
  std::string WriteThumbnail();

  std::string file_name_;

private:
  // Whether the page holds thumbnails that were not written yet.
  bool page_pending_ = false;
};

}  // namespace kesta
