#include "render/WebThumbnailsRenderer.h"

#include "media/FileSource.h"
#include "render/TextFile.h"

namespace kesta {

void TWebThumbnailsRenderer::BeginRender() {
  // Captions go on each frame, as on single frame files; the grid is the sprite's.
  SetCollage(false);
  TFrameRenderer::BeginRender();
  CreateOutputFolder();
  const RendererSettings& s = Settings();
  sprite_.Allocate(CollageGeometry::Tiles(s.ThumbWidth, s.ThumbHeight, s.PicturesPerRow, s.RowsPerPage),
                   s.PageBackColor);
  captures_.clear();
  cues_.clear();
}

void TWebThumbnailsRenderer::PrepareFrame() {
  TFrameRenderer::PrepareFrame();
  MakeThumbnail();
}

void TWebThumbnailsRenderer::WriteFrame() {
  TFrameRenderer::WriteFrame();
  const std::int32_t per_sprite = Settings().PicturesPerPage;
  const std::int32_t k = FrameIndex() % per_sprite;
  sprite_name_ = RootName() + "_Sprite_" + PageIndexText() + Settings().FileExt;
  sprite_.Place(k, Thumbnail());
  const double time = CapturedFrame() ? CapturedFrame()->start
                                      : (Source() != nullptr ? Source()->FrameToSeconds(Position()) : 0.0);
  const CellOrigin tile = sprite_.Geometry().Cell(k);
  captures_.push_back({time, SpriteTile{sprite_name_, static_cast<std::int32_t>(tile.Left),
                                        static_cast<std::int32_t>(tile.Top), Thumbnail().Width(),
                                        Thumbnail().Height()}});
  if (k == per_sprite - 1) FlushSprite();
}

void TWebThumbnailsRenderer::EndRender() {
  if (sprite_.Pending()) FlushSprite();
  TFrameRenderer::EndRender();  // every queued sprite is written before the track names it
  const double duration = Source() != nullptr ? Source()->FileInfo().DurationInSeconds() : 0.0;
  cues_ = ThumbnailCues(captures_, duration);
  ReplaceFileContent(OutputFolder() / "thumbnails.vtt", WebVttText(cues_));
  const std::filesystem::path preview = OutputFolder() / "preview.html";
  ReplaceFileContent(preview, ThumbnailPreviewHtml(RootName(), cues_));
  OpenResult(preview);
}

void TWebThumbnailsRenderer::FlushSprite() {
  // One unwritable sprite must not end the run; the reason goes to the trace.
  const std::filesystem::path path = OutputFolder() / sprite_name_;
  SaveImage(sprite_.Picture(), path, {}, TraceFailure(path));
  sprite_.Clear();
}

}  // namespace kesta
