#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "graphics/Bitmap32.h"
#include "graphics/CaptionFont.h"
#include "graphics/Kernel.h"
#include "render/RendererSettings.h"

namespace kesta {

// Turns a grabbed picture into the frame a renderer writes: scaled to the output
// size with the chosen kernel, the frame counter and the watermark stamped on
// it; also makes the bordered thumbnail of a composed frame and draws captions
// on collage pages.
class FrameComposer {
public:
  // Settings and font must outlive the composer; the kernel is the one "Resampler" names.
  FrameComposer(const RendererSettings& settings, const TCaptionFont& font);

  // White outline for dark caption text, black for light; taken from the font when a run begins.
  void ChooseOutlineColor();
  std::uint32_t OutlineColor() const { return outline_color_; }
  const TCustomKernel& Kernel() const { return *kernel_; }

  // Frame at the output size: the grabbed picture scaled (or copied when it has
  // that size already), then the counter text (when not empty) at the bottom
  // right and, when asked, the watermark on top.
  Bitmap32 Compose(const Bitmap32& grabbed, std::string_view counter_text, bool watermark) const;
  // The composed frame scaled to the thumbnail size, with a three-pixel black border.
  Bitmap32 Thumbnail(const Bitmap32& frame) const;
  // One caption at a position 0..8 in the font's colour with an outline of the given width.
  void DrawCaption(Bitmap32& bitmap, std::string_view text, std::int32_t outline_width, std::int32_t position) const;

private:
  const RendererSettings& settings_;
  const TCaptionFont& font_;
  std::unique_ptr<TCustomKernel> kernel_;
  std::uint32_t outline_color_ = 0;
};

}  // namespace kesta
