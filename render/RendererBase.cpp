/*
 * Builds the notes and file name parts that writers share from a capture's record and the run's
 * settings.
 */
#include "render/RendererBase.h"

#include "core/Format.h"
#include "core/Globals.h"
#include "render/OutputNames.h"

namespace kesta {

std::string TFrameRenderer::BlankCaptureNote(const CaptureRecord& capture) {
  // Tested first, so a capture kept blank gets this note even if it also moved.
  if (capture.BlankKept && capture.Captured) {
    return FormatText("Frame %d stays blank: no frame within reach is not blank", {capture.Captured->index});
  }
  if (!capture.MovedFrom || !capture.Captured) return {};
  return FormatText("Frame %d in place of blank frame %d", {capture.Captured->index, capture.MovedFrom->index});
}

std::string TFrameRenderer::FrameFileName(const FrameCapture& frame, std::string_view prefix) const {
  return std::string(prefix) + RootName() + IndexText(frame.Place, frame.Total, plain_index_numbers_) +
         Settings().FileExt;
}

std::string TFrameRenderer::PageIndexText(const FrameCapture& frame) const {
  // Rounding up counts a partly filled last page: 45 captures at 20 per page make three pages, so
  // one digit is enough.
  return IndexText(PageIndex(frame), CeilDiv(frame.Total, Settings().PicturesPerPage), false);
}

}  // namespace kesta
