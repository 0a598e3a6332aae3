#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "graphics/Bitmap32.h"

namespace kesta::testing {

struct StreamFacts {
  std::string type;   // "video" or "audio"
  std::string codec;  // FFmpeg's codec name
  std::uint32_t tag = 0;
  int width = 0, height = 0;
  int rateNumerator = 0, rateDenominator = 0;
  int sampleRate = 0, channels = 0;
  std::int64_t samples = 0;  // decoded audio samples per channel
};

struct MovieFacts {
  std::string format;  // FFmpeg's demuxer name
  std::vector<StreamFacts> streams;
  std::int64_t frames = 0;  // decoded pictures of the first video stream
};

// Opens the file with plain FFmpeg, decodes every stream to its end and hands each picture of the
// first video stream, in presentation order and as 32-bit ARGB, to onFrame.
MovieFacts DecodeMovie(const std::filesystem::path& file, const std::function<void(const Bitmap32&)>& onFrame = {});

// Re-encodes a picture as a JPEG with the given quantiser (2 fine .. 31 coarse) and decodes it again.
Bitmap32 JpegRoundTrip(const Bitmap32& picture, int quantiser);

// Resamples with libswscale's Lanczos filter to any size, aspect ratio not kept.
Bitmap32 Lanczos(const Bitmap32& picture, int width, int height);

}  // namespace kesta::testing
