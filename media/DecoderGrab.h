#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "graphics/Bitmap32.h"
#include "media/MediaDetector.h"
#include "media/PictureOutput.h"

namespace kesta {

class DecoderProcess;

// Where a grab's picture goes in a decoder's shared pictures.
struct PictureSlot {
  std::uint64_t Offset = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;

  std::uint64_t Bytes() const { return static_cast<std::uint64_t>(Width) * static_cast<std::uint64_t>(Height) * 4; }
};

// What a grab asks of a decoder: the time, the size the picture is converted
// at, and the output it is delivered at (none: at that size).
struct GrabAsk {
  double Seconds = 0;
  PictureSize Size;
  std::optional<PictureOutput> Output;

  // The size of the picture the decoder delivers.
  PictureSize Delivered() const {
    if (Output && Output->Width > 0 && Output->Height > 0) return {Output->Width, Output->Height};
    return Size;
  }
  // A slot at offset for the delivered picture.
  PictureSlot SlotAt(std::uint64_t offset) const { return {offset, Delivered().Width, Delivered().Height}; }
  friend bool operator==(const GrabAsk&, const GrabAsk&) = default;
};

// What a decoder answered to a grab.
struct GrabAnswer {
  bool Grabbed = false;
  std::optional<ShownFrame> Shown;
  bool Blank = false;  // at the size the picture was converted at
};

// The request of a grab whose picture goes to slot, which has the delivered size.
std::vector<std::uint8_t> GrabRequest(const GrabAsk& ask, const PictureSlot& slot, std::uint64_t shared_bytes);
GrabAnswer ReadGrabAnswer(const std::vector<std::uint8_t>& answer);
// The slot's picture, as the decoder left it, into bitmap.
void CopyPicture(DecoderProcess& decoder, const PictureSlot& slot, Bitmap32& bitmap);

}  // namespace kesta
