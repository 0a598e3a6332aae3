#pragma once

#include "render/RendererBase.h"

namespace kesta {

// Composes every frame (the driver does) and writes nothing.
class T3rdPartyRenderer final : public TFrameRenderer {
public:
  void WriteFrame(const FrameCapture&) override {}
  void EndRender(const std::string&) override {}
};

}  // namespace kesta
