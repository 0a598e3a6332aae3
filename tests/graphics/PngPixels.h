#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>

#include "graphics/Bitmap32.h"

namespace kesta {

// The pixels of a PNG file as libpng reads them, opaque where the file has no alpha.
inline Bitmap32 DecodedPngPixels(const std::vector<std::uint8_t>& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_memory(&image, file.data(), file.size())) << image.message;
  image.format = PNG_FORMAT_BGRA;
  Bitmap32 pixels(static_cast<std::int32_t>(image.width), static_cast<std::int32_t>(image.height));
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, pixels.Data(), 0, nullptr)) << image.message;
  return pixels;
}

}  // namespace kesta
