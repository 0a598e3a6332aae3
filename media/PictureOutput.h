#pragma once

#include <cstdint>
#include <optional>

#include "graphics/Bitmap32.h"

namespace kesta {

// The size a run writes its frames at and the kernel ("Resampler" number)
// that takes a grabbed picture there. A detector that knows it delivers its
// pictures at that size, so the decoder that made a picture also scales it
// and only the small picture travels.
struct PictureOutput {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t Resampler = 0;

  friend bool operator==(const PictureOutput&, const PictureOutput&) = default;
};

// Takes a picture converted at the shown size to the output (none: as it
// is): resampled with the output's kernel into delivered, unless it has that
// size already. Answers whether the picture was blank at the shown size,
// which is the size blank frames are judged at whoever scales them.
bool DeliverPicture(const Bitmap32& shown, const std::optional<PictureOutput>& output, Bitmap32& delivered);

}  // namespace kesta
