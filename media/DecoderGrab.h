#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "graphics/Bitmap32.h"
#include "media/MediaDetector.h"

namespace kesta {

class DecoderProcess;

// What a decoder answered to a grab.
struct GrabAnswer {
  bool Grabbed = false;
  std::optional<ShownFrame> Shown;
};

// Where a grab's picture goes in a decoder's shared pictures.
struct PictureSlot {
  std::uint64_t Offset = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;

  std::uint64_t Bytes() const { return static_cast<std::uint64_t>(Width) * static_cast<std::uint64_t>(Height) * 4; }
};

std::vector<std::uint8_t> GrabRequest(double seconds, const PictureSlot& slot, std::uint64_t shared_bytes);
GrabAnswer ReadGrabAnswer(const std::vector<std::uint8_t>& answer);
// The slot's picture, as the decoder left it, into bitmap.
void CopyPicture(DecoderProcess& decoder, const PictureSlot& slot, Bitmap32& bitmap);

}  // namespace kesta
