#include "render/ThumbnailRenderer.h"

namespace kesta {

void TThumbnailRenderer::BeginRender() {
  SetCollage(false);
  TFileRenderer::BeginRender();
}

void TThumbnailRenderer::PrepareFrame() {
  TFileRenderer::PrepareFrame();
  MakeThumbnail();
}

void TThumbnailRenderer::WriteFrame() {
  TFileRenderer::WriteFrame();
  thumb_file_name_ = WriteThumbnail();
}

}  // namespace kesta
