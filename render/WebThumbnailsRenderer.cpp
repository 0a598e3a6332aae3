#include "render/WebThumbnailsRenderer.h"

#include "media/FileSource.h"
#include "render/IndexPage.h"

namespace kesta {

void TWebThumbnailsRenderer::Begin() {
  const RendererSettings& s = Settings();
  sprite_.Allocate(CollageGeometry::Tiles(s.ThumbWidth, s.ThumbHeight, s.PicturesPerRow, s.RowsPerPage),
                   s.PageBackColor);
  captures_.clear();
  cues_.clear();
  sprites_written_.clear();
}

void TWebThumbnailsRenderer::WriteFrame(const FrameCapture& frame) {
  if (!frame.NotCaptured.empty()) return;  // the track leaves it out; the outcome names it
  const std::int32_t k = PlaceOnPage(frame);
  sprite_name_ = RootName() + "_Sprite_" + PageIndexText(frame) + Settings().FileExt;
  const Bitmap32 thumbnail = ThumbnailOf(frame);
  sprite_.Place(k, thumbnail);
  const double time = frame.Captured ? frame.Captured->start
                                     : (Source() != nullptr ? Source()->FrameToSeconds(frame.Position) : 0.0);
  const CellOrigin tile = sprite_.Geometry().Cell(k);
  captures_.push_back({time, SpriteTile{sprite_name_, static_cast<std::int32_t>(tile.Left),
                                        static_cast<std::int32_t>(tile.Top), thumbnail.Width(), thumbnail.Height()}});
  if (k == Settings().PicturesPerPage - 1) FlushSprite();
}

void TWebThumbnailsRenderer::EndRender(const std::string&) {
  if (sprite_.Pending()) FlushSprite();
  Output().FinishWrites();  // every queued sprite is written before the track names it
  // The track names only sprites that were written.
  std::erase_if(captures_, [this](const TrackCapture& capture) { return !sprites_written_.contains(capture.Tile.Sprite); });
  const double duration = Source() != nullptr ? Source()->FileInfo().DurationInSeconds() : 0.0;
  cues_ = ThumbnailCues(captures_, duration);
  const std::string_view note = Settings().QuickLook ? kQuickLookNote : std::string_view();
  Output().SaveText(OutputFolder() / "thumbnails.vtt", WebVttText(cues_, note));
  const std::filesystem::path preview = OutputFolder() / "preview.html";
  Output().SaveText(preview, ThumbnailPreviewHtml(RootName(), cues_, note));
  Output().SetResultPath(preview);
}

void TWebThumbnailsRenderer::FlushSprite() {
  // One unwritable sprite must not end the run; its failure is recorded.
  Output().SaveImage(sprite_.Picture(), OutputFolder() / sprite_name_, std::nullopt,
            [this, name = sprite_name_] { sprites_written_.insert(name); });
  sprite_.Clear();
}

}  // namespace kesta
