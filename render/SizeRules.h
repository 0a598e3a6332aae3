#pragma once

#include <cstdint>
#include <string>

namespace kesta {

class TFileInfo;
struct RendererSettings;

// The frame-size rules the job applies for both fronts, as the texts both show.

// Why Output, with the "Renderer" value OutputForm, makes thumbnails (an index
// page, a gallery or collage pages) smaller than one pixel, which image files
// cannot hold, naming the smallest frame size of the same shape whose
// thumbnails work; empty when they can be made.
std::string ThumbnailsTooSmallText(const RendererSettings& output, std::int32_t output_form);

// What the user is told when the movie's shown size lies outside the frame
// fields' range, so its frames keep the size of Kept: "the movie's 6000x400 is
// larger than the 5000-pixel limit; frames are 320x240".
std::string ShownSizeRefusedText(const TFileInfo& info, const RendererSettings& kept);

}  // namespace kesta
