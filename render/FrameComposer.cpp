/*
 * Scales grabbed pictures to the output size, stamps captions on them and derives thumbnails. One
 * kernel serves both kinds of scaling, and every caption goes through DrawCaption, which adds the
 * shared font, outline colour and collage margin.
 */
#include "render/FrameComposer.h"

#include "graphics/BitmapOps.h"
#include "graphics/CaptionLayout.h"
#include "graphics/Resampler.h"
#include "graphics/Thumbnail.h"

namespace kesta {

// The kernel is made here once; a later change of ResamplerIndex in the settings does not reach
// it.
FrameComposer::FrameComposer(const RendererSettings& settings, const TCaptionFont& font)
    : settings_(settings), font_(font), kernel_(CreateKernel(settings.ResamplerIndex)) {}

// Must run after the font's final colour is set and before captions are drawn; until then the
// outline colour is 0.
void FrameComposer::ChooseOutlineColor() { outline_color_ = kesta::ChooseOutlineColor(font_.Color); }

Bitmap32 FrameComposer::Compose(const Bitmap32& grabbed, std::string_view counter_text, bool watermark) const {
  Bitmap32 frame;
  if (grabbed.Width() == settings_.FrameWidth && grabbed.Height() == settings_.FrameHeight) {
    frame = grabbed;
  } else {
    frame = Bitmap32(settings_.FrameWidth, settings_.FrameHeight);
    Resample(grabbed, frame, *kernel_);
  }
  // Captions follow the scaling, so their size does not depend on the grabbed picture's.
  if (!counter_text.empty()) DrawCaption(frame, counter_text, 1, 0);
  if (watermark) DrawCaption(frame, settings_.WatermarkText, 1, settings_.WatermarkPosition);
  return frame;
}

Bitmap32 FrameComposer::Thumbnail(const Bitmap32& frame) const {
  Bitmap32 thumbnail;
  MakeThumbnail(frame, thumbnail, settings_.ThumbWidth, settings_.ThumbHeight, *kernel_);
  return thumbnail;
}

void FrameComposer::DrawCaption(Bitmap32& bitmap, std::string_view text, std::int32_t outline_width,
                                std::int32_t position) const {
  kesta::DrawCaption(bitmap, text, font_, OpaqueColor(font_.Color), outline_color_, outline_width, position,
                     settings_.Collage, settings_.Geometry.MarginX);
}

}  // namespace kesta
