/*
 * Runs the file renderer without collage pages and keeps the name of the latest thumbnail.
 */
#include "render/ThumbnailRenderer.h"

namespace kesta {

void TThumbnailRenderer::BeginRender(std::int32_t frame_total) {
  // Switched off before the base starts, so WatermarkEachFrame holds for the run.
  SetCollage(false);
  TFileRenderer::BeginRender(frame_total);
}

void TThumbnailRenderer::WriteFrame(const FrameCapture& frame) { thumb_file_name_ = WriteFrameAndThumbnail(frame); }

}  // namespace kesta
