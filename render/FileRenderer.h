#pragma once

#include <filesystem>
#include <string>

#include "render/CollagePage.h"
#include "render/FactsHeader.h"
#include "render/RendererBase.h"

namespace kesta {

// One image file per frame, or with collage on, pages holding a grid of
// bordered thumbnails each; opens the output folder at the end. A frame or page
// that cannot be written is traced and the run goes on.
class TFileRenderer : public TFrameRenderer {
public:
  void BeginRender() override;
  void WriteFrame() override;
  void EndRender() override;

  // Name (without folder) of the file the current frame went to.
  const std::string& FileName() const { return file_name_; }
  // The collage page being filled.
  const Bitmap32& Page() const { return page_.Picture(); }

protected:
  std::string_view ClassName() const override { return "TFileRenderer"; }

  // Writes Thumbnail as "tmb_" + RootName + FrameIndexText + FileExt and returns that name.
  // A failure propagates: without its thumbnail a frame cannot be shown.
  std::string WriteThumbnail();

private:
  // Stamps the watermark on the page, puts the facts header (if any) above it,
  // writes it to the current output path and clears it.
  void FlushPage();

  std::string file_name_;
  std::filesystem::path output_path_;
  CollagePage page_;
  FactsHeader header_;
};

}  // namespace kesta
