#pragma once

#include <optional>

#include "graphics/Bitmap32.h"
#include "media/MediaDetector.h"
#include "render/FrameCapture.h"
#include "render/FrameComposer.h"

namespace kesta {

class TFileSource;

// The size and kernel a run's grabs deliver their pictures at: its frames'.
PictureOutput PictureOutputOf(const RendererSettings& settings);

// Makes the finished picture of each capture for the driver: grabs the
// movie's picture at the capture's position, moves off a blank frame when
// asked, and composes the frame (scale, counter, watermark). It keeps no
// picture between captures: a grab that fails leaves its capture NotCaptured,
// never showing the capture before.
class CaptureGrabber {
public:
  // Source (may be null: black frames), Settings and Composer are not owned
  // and must outlive the grabber. With MarkBlank, a blank capture is marked
  // BlankKept even when blank frames are not searched past.
  CaptureGrabber(TFileSource* source, const RendererSettings& settings, const FrameComposer& composer, bool mark_blank);

  // Fills in the frames Frame shows and its composed picture. Previous is the
  // frame the capture before showed, bounding the blank-frame search with
  // Frame.NextPosition. Throws UnreadableRest when the movie's pictures end
  // before Frame.Position.
  void Grab(FrameCapture& frame, const std::optional<ShownFrame>& previous) const;

private:
  // Replaces the blank picture by the nearest frame that is not blank within
  // reach; marks the capture BlankKept when there is none.
  void SkipBlankFrame(FrameCapture& frame, Bitmap32& picture, const std::optional<ShownFrame>& previous) const;

  TFileSource* source_;
  const RendererSettings& settings_;
  const FrameComposer& composer_;
  bool mark_blank_;
};

}  // namespace kesta
