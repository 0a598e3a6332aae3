#include "render/ThumbnailRenderer.h"

namespace kesta {

void TThumbnailRenderer::WriteFrame(const FrameCapture& frame) {
  if (frame.NotCaptured.empty()) WriteFrameAndThumbnail(frame);
}

}  // namespace kesta
