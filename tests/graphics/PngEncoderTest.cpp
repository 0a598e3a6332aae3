#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include "graphics/ImageFile.h"
#include "PngPixels.h"

namespace kesta {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A frame-like picture: a smooth gradient, a flat card, a block of noise and
// hard-edged stripes, so that each of the four row filters is the best for
// some rows. The alpha is translucent: the file must drop it.
Bitmap32 Scene(std::int32_t width, std::int32_t height) {
  Bitmap32 bitmap(width, height);
  std::uint32_t state = 99;
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      std::uint32_t rgb = static_cast<std::uint32_t>((x * 255 / width) << 16 | (y * 255 / height) << 8 | (x + y) % 256);
      if (y >= height / 4 && y < height / 2) rgb = x < width / 2 ? 0x204080u : (x / 3 % 2 ? 0xF0F0F0u : 0x101010u);
      if (y >= height * 3 / 4 && x < width / 2) rgb = (state = state * 1664525u + 1013904223u) >> 8;
      if (y >= height * 3 / 4 && x >= width / 2) rgb += static_cast<std::uint32_t>(((x ^ y) & 7) * 0x010101);
      bitmap.SetPixel(x, y, 0x80000000u | (rgb & 0xFFFFFFu));
    }
  }
  return bitmap;
}

Bitmap32 Noise(std::int32_t width, std::int32_t height) {
  Bitmap32 bitmap(width, height);
  std::uint32_t state = 12345;
  for (std::int32_t y = 0; y < height; ++y)
    for (std::uint32_t& pixel : bitmap.Row(y)) pixel = (state = state * 1664525u + 1013904223u) | 0xFF000000u;
  return bitmap;
}

Bitmap32 Opaque(Bitmap32 bitmap) {
  for (std::int32_t y = 0; y < bitmap.Height(); ++y)
    for (std::uint32_t& pixel : bitmap.Row(y)) pixel |= 0xFF000000u;
  return bitmap;
}

Bytes EncodedPng(const Bitmap32& bitmap, int quality) {
  const EncodedImage image = EncodeImage(bitmap, "frame.png", quality);
  if (image.failure) std::rethrow_exception(image.failure);
  return Bytes(image.bytes.begin(), image.bytes.end());
}

void WriteToBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// What libpng with zlib makes of the picture at a zlib level, offered the same
// four row filters: the files Kesta's encoder must match row for row and must
// not exceed in size.
Bytes ReferencePng(const Bitmap32& bitmap, int level) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, WriteToBytes, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap.Width()), static_cast<png_uint_32>(bitmap.Height()), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, level);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB | PNG_FILTER_UP | PNG_FILTER_AVG | PNG_FILTER_PAETH);
  png_write_info(png, info);
  png_set_bgr(png);
  png_set_filler(png, 0, PNG_FILLER_AFTER);
  for (std::int32_t y = 0; y < bitmap.Height(); ++y) png_write_row(png, reinterpret_cast<png_const_bytep>(bitmap.Row(y).data()));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

struct Chunk {
  std::string type;
  Bytes data;
  std::uint32_t crc = 0;
};

std::uint32_t BigEndian(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
}

// The chunks after the signature, read by their lengths; a file that does
// not end exactly after its last chunk fails the test.
std::vector<Chunk> Chunks(const Bytes& file) {
  std::vector<Chunk> chunks;
  std::size_t at = 8;
  while (at + 12 <= file.size()) {
    const std::size_t length = BigEndian(&file[at]);
    if (at + 12 + length > file.size()) break;
    chunks.push_back({std::string(file.begin() + static_cast<std::ptrdiff_t>(at) + 4, file.begin() + static_cast<std::ptrdiff_t>(at) + 8),
                      Bytes(file.begin() + static_cast<std::ptrdiff_t>(at) + 8, file.begin() + static_cast<std::ptrdiff_t>(at + 8 + length)),
                      BigEndian(&file[at + 8 + length])});
    at += 12 + length;
  }
  EXPECT_EQ(at, file.size());
  return chunks;
}

// The filtered rows: the IDAT chunks' data inflated by zlib.
Bytes InflatedRows(const Bytes& file, const Bitmap32& bitmap) {
  Bytes stream;
  for (const Chunk& chunk : Chunks(file)) {
    if (chunk.type == "IDAT") stream.insert(stream.end(), chunk.data.begin(), chunk.data.end());
  }
  Bytes rows(static_cast<std::size_t>(bitmap.Height()) * (static_cast<std::size_t>(bitmap.Width()) * 3 + 1) + 1);
  uLongf size = rows.size();
  EXPECT_EQ(uncompress(rows.data(), &size, stream.data(), stream.size()), Z_OK);
  rows.resize(size);
  return rows;
}

std::set<int> RowFilters(const Bytes& rows, const Bitmap32& bitmap) {
  std::set<int> filters;
  const std::size_t stride = static_cast<std::size_t>(bitmap.Width()) * 3 + 1;
  for (std::size_t at = 0; at < rows.size(); at += stride) filters.insert(rows[at]);
  return filters;
}

TEST(PngEncoder, EveryQualityGivesTheReferenceRowsTheExactPixelsAndNoLargerFile) {
  // The compression level of each quality: quality div 10 - 1, within 0 to 9.
  const struct {
    int quality;
    int zlib_level;
  } qualities[] = {{5, 0},  {10, 0}, {20, 1}, {30, 2}, {40, 3},  {55, 4},
                   {60, 5}, {75, 6}, {85, 7}, {90, 8}, {100, 9}, {150, 9}};
  const struct {
    const char* name;
    Bitmap32 picture;
    bool size_matters;  // a few bytes of stream framing decide the size of the tiny ones
  } pictures[] = {
      {"scene", Scene(320, 240), true},
      {"noise", Noise(160, 120), true},
      {"one column", Noise(1, 9), false},
      {"one row", Noise(9, 1), false},
      {"one pixel", Noise(1, 1), false},
  };
  for (const auto& [name, picture, size_matters] : pictures) {
    for (const auto& [quality, zlib_level] : qualities) {
      SCOPED_TRACE(std::string(name) + " at quality " + std::to_string(quality));
      const Bytes file = EncodedPng(picture, quality);
      const Bytes reference = ReferencePng(picture, zlib_level);
      EXPECT_EQ(DecodedPngPixels(file), Opaque(picture));
      EXPECT_EQ(InflatedRows(file, picture), InflatedRows(reference, picture));
      if (size_matters) {
        EXPECT_LE(file.size(), reference.size());
      }
    }
  }
  // Each filter wins somewhere in the scene, so a wrong choice of filter shows.
  const Bitmap32 scene = Scene(320, 240);
  EXPECT_EQ(RowFilters(InflatedRows(ReferencePng(scene, 6), scene), scene), (std::set<int>{1, 2, 3, 4}));
}

TEST(PngEncoder, LevelZeroStoresTheRowsAndEveryOtherLevelCompresses) {
  const Bitmap32 scene = Scene(320, 240);
  const std::size_t rows = 240 * (320 * 3 + 1);
  EXPECT_GE(EncodedPng(scene, 10).size(), rows);
  for (int quality : {20, 50, 85, 100}) {
    SCOPED_TRACE(quality);
    EXPECT_LT(EncodedPng(scene, quality).size(), rows / 2);
  }
}

TEST(PngEncoder, FileIsSignatureHeaderDataAndEndWithTheirCrcs) {
  // Stored noise: more image data than fits one IDAT chunk of this encoder.
  const Bitmap32 noise = Noise(700, 600);
  const Bytes file = EncodedPng(noise, 10);
  const Bytes signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  ASSERT_GE(file.size(), signature.size());
  EXPECT_TRUE(std::equal(signature.begin(), signature.end(), file.begin()));

  const std::vector<Chunk> chunks = Chunks(file);
  ASSERT_GE(chunks.size(), 4u);
  EXPECT_EQ(chunks.front().type, "IHDR");
  // Width 700, height 600, 8 bits, truecolour, deflate, adaptive filters, no interlace.
  EXPECT_EQ(chunks.front().data, (Bytes{0, 0, 0x02, 0xBC, 0, 0, 0x02, 0x58, 8, 2, 0, 0, 0}));
  for (std::size_t k = 1; k + 1 < chunks.size(); ++k) EXPECT_EQ(chunks[k].type, "IDAT") << k;
  EXPECT_EQ(chunks.back().type, "IEND");
  EXPECT_TRUE(chunks.back().data.empty());
  for (const Chunk& chunk : chunks) {
    SCOPED_TRACE(chunk.type);
    Bytes covered(chunk.type.begin(), chunk.type.end());
    covered.insert(covered.end(), chunk.data.begin(), chunk.data.end());
    EXPECT_EQ(chunk.crc, crc32(0, covered.data(), static_cast<uInt>(covered.size())));
  }
  EXPECT_EQ(chunks.back().crc, 0xAE426082u);  // every PNG file's IEND
  EXPECT_EQ(DecodedPngPixels(file), noise);
}

}  // namespace
}  // namespace kesta
