#pragma once

#include <vector>

#include "render/CollagePage.h"
#include "render/RendererBase.h"
#include "render/ThumbnailTrack.h"

namespace kesta {

// The thumbnail track web players show while a user scrubs: sprite images
// holding a grid of thumbnails each (PicturesPerRow x RowsPerPage tiles, no
// gaps), thumbnails.vtt with one cue per capture that points at its tile, and
// preview.html to check the track in a browser; opens preview.html at the end.
// A sprite that cannot be written is traced and the run goes on; the track and
// the preview must be written, or the run fails.
class TWebThumbnailsRenderer : public TFrameRenderer {
public:
  void BeginRender() override;
  void PrepareFrame() override;
  void WriteFrame() override;
  void EndRender() override;

  // The cues written with the last EndRender.
  const std::vector<ThumbnailCue>& Cues() const { return cues_; }

protected:
  std::string_view ClassName() const override { return "TWebThumbnailsRenderer"; }

private:
  void FlushSprite();

  CollagePage sprite_;
  std::string sprite_name_;
  std::vector<TrackCapture> captures_;
  std::vector<ThumbnailCue> cues_;
};

}  // namespace kesta
