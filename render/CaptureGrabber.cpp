#include "render/CaptureGrabber.h"

#include "core/Error.h"
#include "core/Format.h"
#include "media/FileSource.h"
#include "render/BlankFrameSearch.h"
#include "render/UnreadableRest.h"

namespace kesta {
namespace {

// Whether the movie has pictures at all: a sound-only movie gives black frames, not failures.
bool HasPictures(const TFileSource& source) {
  const std::string kinds = source.FileInfo().StreamKinds();
  return kinds.find('V') != std::string::npos || kinds.find('P') != std::string::npos;
}

}  // namespace

PictureOutput PictureOutputOf(const RendererSettings& settings) {
  return {settings.FrameWidth, settings.FrameHeight, settings.ResamplerIndex};
}

CaptureGrabber::CaptureGrabber(TFileSource* source, const RendererSettings& settings, const FrameComposer& composer,
                               bool mark_blank)
    : source_(source), settings_(settings), composer_(composer), mark_blank_(mark_blank) {}

void CaptureGrabber::Grab(FrameCapture& frame, const std::optional<ShownFrame>& previous) const {
  const RendererSettings& s = settings_;
  frame.Captured.reset();
  frame.MovedFrom.reset();
  frame.BlankKept = false;
  frame.NotCaptured.clear();
  frame.Picture = Bitmap32();
  Bitmap32 grabbed;
  if (source_ == nullptr) {
    frame.Picture.SetSize(s.FrameWidth, s.FrameHeight, 0xFF000000u);
    return;
  }
  // The source may serve other runs in between: each grab says how it wants its frame.
  source_->SetQuickLook(s.QuickLook);
  source_->SetPictureOutput(PictureOutputOf(s));
  bool fresh = false;
  try {
    fresh = source_->GetFrameBitmap(grabbed, frame.Position);
  } catch (const GrabFailed& failure) {
    frame.NotCaptured = std::string("not captured: ") + failure.what();
    return;
  }
  if (!fresh && HasPictures(*source_)) {
    frame.NotCaptured = "not captured: no picture could be decoded at " + source_->ShownFrameTimeText(frame.Planned);
    return;
  }
  // The frame the picture shows, in the movie's own numbering; a movie without
  // pictures counts at the nominal rate.
  frame.Captured = source_->LastShownFrame();
  if (fresh && frame.Captured && frame.Captured->past_readable_end) throw UnreadableRest(frame.Captured->start);
  const bool blank = fresh && source_->LastPictureBlank();
  if (fresh && frame.Captured && s.SkipBlankFrames && blank) SkipBlankFrame(frame, grabbed, previous);
  if (fresh && frame.Captured && !s.SkipBlankFrames && mark_blank_) frame.BlankKept = blank;
  // A movie without pictures gives black frames.
  if (grabbed.Empty()) grabbed.SetSize(s.FrameWidth, s.FrameHeight, 0xFF000000u);
  const std::optional<ShownFrame>& shown = frame.Captured;
  std::string counter;
  if (s.FrameCounter == FrameCounterKind::Time) {
    counter = shown ? source_->ShownFrameTimeText(*shown) : source_->FrameTimeText(frame.Position);
  }
  if (s.FrameCounter == FrameCounterKind::FrameNumber) counter = std::to_string(shown ? shown->index : frame.Position);
  // The watermark goes on every frame unless it goes on the collage pages.
  frame.Picture = composer_.Compose(grabbed, counter, s.ActivateWatermark && !s.Collage);
}

void CaptureGrabber::SkipBlankFrame(FrameCapture& frame, Bitmap32& picture,
                                    const std::optional<ShownFrame>& previous) const {
  const ShownFrame blank = *frame.Captured;
  std::optional<std::int64_t> next;
  if (frame.NextPosition) next = source_->PlannedFrame(*frame.NextPosition).index;
  std::optional<std::int64_t> before;
  if (previous) before = previous->index;
  const StreamFacts& facts = source_->Facts();
  const BlankSearchReach reach = BlankSearchReachOf(blank.index, before, next, facts.MovieFrameCount - 1);
  std::optional<GrabbedFrame> found =
      NearestNonBlankFrame(blank, reach, [this](std::int64_t index) -> std::optional<GrabbedFrame> {
        GrabbedFrame grabbed;
        try {
          if (!source_->GetMovieFrameBitmap(grabbed.Picture, index)) return std::nullopt;
        } catch (const GrabFailed&) {
          return std::nullopt;  // a frame that cannot be decoded is no way out of the blank one
        }
        const std::optional<ShownFrame> shown = source_->LastShownFrame();
        if (!shown) return std::nullopt;
        grabbed.Shown = *shown;
        grabbed.Blank = source_->LastPictureBlank();
        return grabbed;
      });
  if (!found) {
    frame.BlankKept = true;
    return;
  }
  picture = std::move(found->Picture);
  frame.Captured = found->Shown;
  frame.MovedFrom = blank;
}

}  // namespace kesta
