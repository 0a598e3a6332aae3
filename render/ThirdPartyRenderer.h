#pragma once

#include "render/RendererBase.h"

namespace kesta {

// Grabs and composes every frame and writes nothing.
class T3rdPartyRenderer final : public TFrameRenderer {
protected:
  std::string_view ClassName() const override { return "T3rdPartyRenderer"; }
};

}  // namespace kesta
