#pragma once

#include <string>

#include "render/FileRenderer.h"

namespace kesta {

// Frame files plus a bordered thumbnail file next to each. A thumbnail that
// cannot be written ends the run.
class TThumbnailRenderer : public TFileRenderer {
public:
  void WriteFrame(const FrameCapture& frame) override;

  const std::string& ThumbFileName() const { return thumb_file_name_; }

protected:
  std::string thumb_file_name_;
};

}  // namespace kesta
