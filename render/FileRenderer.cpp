#include "render/FileRenderer.h"

#include "render/FactsHeader.h"

namespace kesta {

void TFileRenderer::BeginRender() {
  TFrameRenderer::BeginRender();
  CreateOutputFolder();
  if (Collage()) page_.Allocate(Settings().Geometry, Settings().PageBackColor);
  header_ = FactsHeader();
  if (Collage() && Settings().CollageHeader && Source() != nullptr) {
    header_ = FactsHeader(FactsHeaderLines(*Source()), Font(), Settings().PageBackColor,
                          page_.Picture().Width(), Settings().Geometry.MarginX);
  }
}

void TFileRenderer::WriteFrame() {
  TFrameRenderer::WriteFrame();
  // One unwritable frame or page must not end the run: its failure goes to the
  // trace. A failure of an earlier picture that ends the run (a thumbnail) may
  // surface here while queueing, and travels on.
  if (Collage()) {
    file_name_ = RootName() + "_Collage_" + PageIndexText() + Settings().FileExt;
    output_path_ = OutputFolder() / file_name_;
    MakeThumbnail();
    const std::int32_t per_page = Settings().PicturesPerPage;
    page_.Place(FrameIndex() % per_page, Thumbnail());
    if (FrameIndex() % per_page == per_page - 1) FlushPage(TraceFailure(output_path_));
  } else {
    file_name_ = FrameFileName();
    output_path_ = OutputFolder() / file_name_;
    SaveImage(Frame(), output_path_, {}, TraceFailure(output_path_));
  }
}

void TFileRenderer::EndRender() {
  TFrameRenderer::EndRender();
  // Only a page with unwritten thumbnails is flushed: after an early end the
  // last path may name a page already written, which must not be overwritten.
  if (Collage() && LastPageCount() != 0 && page_.Pending()) FlushPage(RethrowFailure);
  FinishWrites();
  OpenResult(OutputFolder());
}

void TFileRenderer::FlushPage(ImageWriteQueue::Failed failed) {
  Composer().DrawCaption(page_.Picture(), Settings().WatermarkText, Font().Size / 30 + 1, Settings().WatermarkPosition);
  SaveImage(header_.Empty() ? page_.Picture() : header_.Above(page_.Picture()), output_path_, {}, std::move(failed));
  page_.Clear();
}

std::string TFileRenderer::WriteThumbnail(std::function<void(const std::string& name)> written) {
  std::string name = FrameFileName("tmb_");
  SaveImage(Thumbnail(), OutputFolder() / name, [written = std::move(written), name] {
    if (written) written(name);
  });
  return name;
}

}  // namespace kesta
