#pragma once

#include <filesystem>
#include <functional>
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

  // Queues Thumbnail as "tmb_" + RootName + FrameIndexText + FileExt and returns that name;
  // Written gets the name once the file is there. A failure ends the run:
  // without its thumbnail a frame cannot be shown.
  std::string WriteThumbnail(std::function<void(const std::string& name)> written = {});

private:
  // Stamps the watermark on the page, puts the facts header (if any) above it,
  // queues it for the current output path and clears it.
  void FlushPage(ImageWriteQueue::Failed failed);

  std::string file_name_;
  std::filesystem::path output_path_;
  CollagePage page_;
  FactsHeader header_;
};

}  // namespace kesta
