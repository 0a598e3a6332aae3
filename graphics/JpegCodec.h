#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "graphics/Bitmap32.h"

namespace kesta {

// Compresses bitmap (alpha dropped) into a complete colour JPEG file in memory
// with quality 1 to 100, baseline or progressive. Throws kesta::Error with
// libjpeg's reason.
std::vector<std::uint8_t> EncodeJPEG(const Bitmap32& bitmap, int quality, bool progressive);

// Decodes a JPEG file held in memory into bitmap (opaque pixels). Returns false
// and leaves bitmap unchanged when the data is damaged or truncated, or when it
// claims far more pixels than its size could hold.
bool DecodeJPEG(std::span<const std::uint8_t> data, Bitmap32& bitmap);

}  // namespace kesta
