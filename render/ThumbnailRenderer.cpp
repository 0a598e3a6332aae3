#include "render/ThumbnailRenderer.h"

namespace kesta {

void TThumbnailRenderer::WriteFrame(const FrameCapture& frame) {
  if (frame.NotCaptured.empty()) thumb_file_name_ = WriteFrameAndThumbnail(frame);
}

}  // namespace kesta
