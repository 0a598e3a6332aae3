#include "render/FileRenderer.h"

#include <memory>

#include "render/CaptureTime.h"
#include "render/FactsHeader.h"

namespace kesta {

void TFileRenderer::Begin() {
  if (Settings().Collage) {
    page_.Allocate(Settings().Geometry, Settings().PageBackColor,
                   Settings().CollageTimes ? std::optional<TCaptionFont>(Font()) : std::nullopt);
  }
  header_ = FactsHeader();
  if (Settings().Collage && Settings().CollageHeader && Source() != nullptr) {
    header_ = FactsHeader(FactsHeaderLines(*Source()), Font(), Settings().PageBackColor,
                          page_.Picture().Width(), Settings().Geometry.MarginX);
  }
}

void TFileRenderer::WriteFrame(const FrameCapture& frame) {
  if (frame.NotCaptured.empty()) WriteFrameFile(frame);
}

void TFileRenderer::WriteFrameFile(const FrameCapture& frame, ImageWriteQueue::Written written) {
  // One unwritable frame or page must not end the run: its failure is recorded.
  // A failure of an earlier picture that ends the run (a thumbnail) may
  // surface here while queueing, and travels on.
  if (Settings().Collage) {
    file_name_ = RootName() + "_Collage_" + PageIndexText(frame) + Settings().FileExt;
    output_path_ = OutputFolder() / file_name_;
    page_.Place(PlaceOnPage(frame), ThumbnailOf(frame), CaptureTimeText(frame));
    if (PlaceOnPage(frame) == Settings().PicturesPerPage - 1) FlushPage();
  } else {
    file_name_ = FrameFileName(frame);
    output_path_ = OutputFolder() / file_name_;
    Output().SaveImage(frame.Picture, output_path_, std::nullopt, std::move(written));
  }
}

void TFileRenderer::EndRender(const std::string&) {
  Output().FinishWrites();
  // The last page is flushed only when it holds unwritten thumbnails: after an
  // early end the last path may name a page already written.
  if (Settings().Collage && page_.Pending()) FlushPage();
  Output().FinishWrites();
  Output().SetResultPath(OutputFolder());
}

void TFileRenderer::FlushPage() {
  Composer().DrawCaption(page_.Picture(), Settings().WatermarkText, Font().Size / 30 + 1, Settings().WatermarkPosition);
  Output().SaveImage(header_.Empty() ? page_.Picture() : header_.Above(page_.Picture()), output_path_);
  page_.Clear();
}

void TFileRenderer::WriteFrameAndThumbnail(const FrameCapture& frame, BothWritten both_written) {
  auto frame_written = std::make_shared<bool>(false);
  WriteFrameFile(frame, [frame_written] { *frame_written = true; });
  const std::string thumbnail = FrameFileName(frame, "tmb_");
  Output().SaveImage(ThumbnailOf(frame), OutputFolder() / thumbnail, frame.Place,
                     [frame_written, both_written = std::move(both_written), frame_file = file_name_, thumbnail] {
                       if (*frame_written && both_written) both_written(frame_file, thumbnail);
                     });
}

}  // namespace kesta
