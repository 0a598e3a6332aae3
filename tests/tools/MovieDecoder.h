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
  int rate_numerator = 0, rate_denominator = 0;
  int sample_rate = 0, channels = 0;
  std::int64_t samples = 0;  // decoded audio samples per channel
  std::string pixel_format;    // FFmpeg's name, video only
  std::string transfer;        // FFmpeg's name of the colour transfer
  std::string field_order;     // "progressive", "tt", ... as FFmpeg names them
  int aspect_numerator = 0, aspect_denominator = 1;  // sample aspect ratio
  double rotation = 0;  // degrees of the display matrix (FFmpeg's sign: negative turns clockwise)
};

struct MovieFacts {
  std::string format;  // FFmpeg's demuxer name
  std::vector<StreamFacts> streams;
  std::int64_t frames = 0;  // decoded pictures of the first video stream
};

// Opens the file with plain FFmpeg, decodes every stream to its end and hands each picture of the
// first video stream, in presentation order and as 32-bit ARGB, to on_frame.
MovieFacts DecodeMovie(const std::filesystem::path& file, const std::function<void(const Bitmap32&)>& on_frame = {});

// Re-encodes a picture as a JPEG with the given quantiser (2 fine .. 31 coarse) and decodes it again.
Bitmap32 JpegRoundTrip(const Bitmap32& picture, int quantiser);

// Resamples with libswscale's Lanczos filter to any size, aspect ratio not kept.
Bitmap32 Lanczos(const Bitmap32& picture, int width, int height);

}  // namespace kesta::testing
