#include "graphics/PngEncoder.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <span>
#include <string_view>
#include <vector>

#include <libdeflate.h>

#include "core/AtomicFileWriter.h"
#include "core/Error.h"
#include "graphics/PngRowFilter.h"

namespace kesta {
namespace {

// libdeflate's level (0 to 12) for each of zlib's levels 0 to 9: the fastest
// that made every frame of the benchmark's movie no larger than zlib did at
// that level. zlib's strategy for filtered rows leaves short matches as
// literals, which libdeflate's levels up to 7 take, so zlib's 6 needs
// libdeflate's 7 and zlib's 7 ("Normal") its 8, which costs about what zlib's
// 7 did; every other level is 1.7 to 3 times as fast as zlib's.
constexpr std::array<int, 10> kDeflateLevels = {0, 1, 1, 2, 3, 5, 7, 8, 9, 10};

// A chunk holds at most 2^31 - 1 bytes; the image data is cut into IDAT chunks of this size.
constexpr std::size_t kMaxIdatBytes = std::size_t{1} << 20;

struct CompressorDeleter {
  void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};

std::vector<std::uint8_t> ZlibStream(std::span<const std::uint8_t> data, int zlib_level) {
  const int level = kDeflateLevels[static_cast<std::size_t>(std::clamp(zlib_level, 0, 9))];
  const std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(libdeflate_alloc_compressor(level));
  if (!compressor) throw std::bad_alloc();  // the level is valid, so only memory can be missing
  std::vector<std::uint8_t> stream(libdeflate_zlib_compress_bound(compressor.get(), data.size()));
  stream.resize(libdeflate_zlib_compress(compressor.get(), data.data(), data.size(), stream.data(), stream.size()));
  return stream;
}

std::array<std::uint8_t, 4> BigEndian(std::uint32_t value) {
  return {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
          static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

// One chunk: its length, its four-letter type, the data and the CRC-32 of type and data.
void WriteChunk(std::ostream& out, std::string_view type, std::span<const std::uint8_t> data) {
  std::uint32_t crc = libdeflate_crc32(0, type.data(), 4);
  // libdeflate_crc32 takes a null buffer to ask for the initial value, which an empty span may pass.
  if (!data.empty()) crc = libdeflate_crc32(crc, data.data(), data.size());
  WriteBytes(out, BigEndian(static_cast<std::uint32_t>(data.size())).data(), 4);
  WriteBytes(out, type.data(), 4);
  WriteBytes(out, data.data(), data.size());
  WriteBytes(out, BigEndian(crc).data(), 4);
}

// Width, height, 8 bits a sample, truecolour, deflate, adaptive filtering, no interlace.
std::array<std::uint8_t, 13> Header(const Bitmap32& bitmap) {
  const auto width = BigEndian(static_cast<std::uint32_t>(bitmap.Width()));
  const auto height = BigEndian(static_cast<std::uint32_t>(bitmap.Height()));
  return {width[0], width[1], width[2], width[3], height[0], height[1], height[2], height[3], 8, 2, 0, 0, 0};
}

}  // namespace

void WritePNG(const Bitmap32& bitmap, int compression_level, std::ostream& out) {
  if (bitmap.Empty()) throw Error("Empty PNG image");
  const std::vector<std::uint8_t> stream = ZlibStream(FilteredPngRows(bitmap), compression_level);
  static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  WriteBytes(out, kSignature, sizeof kSignature);
  WriteChunk(out, "IHDR", Header(bitmap));
  for (std::size_t at = 0; at < stream.size(); at += kMaxIdatBytes) {
    WriteChunk(out, "IDAT", std::span(stream).subspan(at, std::min(kMaxIdatBytes, stream.size() - at)));
  }
  WriteChunk(out, "IEND", {});
}

}  // namespace kesta
