#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "graphics/JpegCodec.h"
#include "support/ScratchFolder.h"
#include "tools/TestMovie.h"

namespace kesta::testing {

// The frame number a written JPEG carries: -1 when it has no readable code, -2 when it is no JPEG.
inline std::int64_t FrameNumberIn(const std::filesystem::path& jpeg) {
  const std::string data = FileBytes(jpeg);
  Bitmap32 picture;
  if (!DecodeJPEG({reinterpret_cast<const std::uint8_t*>(data.data()), data.size()}, picture)) return -2;
  return ReadFrameNumber(picture);
}

}  // namespace kesta::testing
