#pragma once

#include <string>

#include "render/FileRenderer.h"

namespace kesta {

// Frame files plus a bordered thumbnail file next to each. A thumbnail that
// cannot be written ends the run.
class TThumbnailRenderer : public TFileRenderer {
public:
  void BeginRender(std::int32_t frame_total) override;
  void WriteFrame(const FrameCapture& frame) override;

  const std::string& ThumbFileName() const { return thumb_file_name_; }

protected:
  std::string_view ClassName() const override { return "TThumbnailRenderer"; }

  std::string thumb_file_name_;
};

}  // namespace kesta
