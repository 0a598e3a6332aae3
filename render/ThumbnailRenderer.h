#pragma once

#include <string>

#include "render/FileRenderer.h"

namespace kesta {

// Frame files plus a bordered thumbnail file next to each. A thumbnail that
// cannot be written ends the run.
class TThumbnailRenderer : public TFileRenderer {
public:
  void WriteFrame(const FrameCapture& frame) override;
};

}  // namespace kesta
