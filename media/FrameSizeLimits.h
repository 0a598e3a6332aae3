#pragma once

#include <cstdint>

#include "core/Error.h"

struct AVFormatContext;

namespace kesta {

// The largest pictures Kesta decodes: 16384 pixels a side and 8192 x 8192 in all.
inline constexpr std::int32_t kMaxFrameSide = 16384;
inline constexpr std::int64_t kMaxFramePixels = 8192LL * 8192LL;

// A movie whose streams claim pictures it cannot really hold: refused before
// anything is decoded, since decoding and converting such pictures would cost
// minutes and gigabytes for nothing.
class FrameSizeRefused : public Error {
public:
  using Error::Error;
};

// Throws FrameSizeRefused, naming the claimed size, when a video stream of the
// opened file claims pictures beyond the limits above, stored or as shown
// (stretched by their sample aspect ratio), or larger than the whole file could
// carry in a codec that spends whole bits on every block of a picture. A PNG or
// JPEG picture whose size FFmpeg left unknown is judged by its file's header.
void CheckClaimedFrameSizes(AVFormatContext* format);

// Whether a decoded picture of width x height lies within the limits above.
bool FrameSizeAllowed(std::int64_t width, std::int64_t height);

}  // namespace kesta
