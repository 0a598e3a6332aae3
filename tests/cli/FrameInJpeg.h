#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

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

// The frame images of an output folder (thumbnails left out), in name order.
inline std::vector<std::filesystem::path> FrameImages(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> frames;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() == ".jpg" && !name.starts_with("tmb_")) frames.push_back(entry.path());
  }
  std::sort(frames.begin(), frames.end());
  return frames;
}

}  // namespace kesta::testing
