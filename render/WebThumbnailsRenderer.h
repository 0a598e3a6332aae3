#pragma once

#include <set>
#include <string>
#include <vector>

#include "render/CollagePage.h"
#include "render/RendererBase.h"
#include "render/ThumbnailTrack.h"

namespace kesta {

// The thumbnail track web players show while a user scrubs: sprite images
// holding a grid of thumbnails each (PicturesPerRow x RowsPerPage tiles, no
// gaps), thumbnails.vtt with one cue per capture that points at its tile, and
// preview.html to check the track in a browser. A sprite that cannot be
// written is recorded and the run goes on, and the track leaves its captures
// out; the track and the preview must be written, or the run fails.
class TWebThumbnailsRenderer : public TFrameRenderer {
public:
  void WriteFrame(const FrameCapture& frame) override;
  void EndRender(const std::string& warning) override;

  // The cues written with the last EndRender.
  const std::vector<ThumbnailCue>& Cues() const { return cues_; }

protected:
  void Begin() override;

private:
  void FlushSprite();

  CollagePage sprite_;
  std::string sprite_name_;
  std::vector<TrackCapture> captures_;
  std::vector<ThumbnailCue> cues_;
  std::set<std::string> sprites_written_;
};

}  // namespace kesta
