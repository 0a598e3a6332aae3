/*
 * Finds the encoder for a picture, by stored number or by a path's extension, in one constant
 * table. Small adapters give the codecs a common signature, so a caller can use a row's Encode
 * without knowing the format. Both lookups hand out rows of the static table, which the caller
 * must not free.
 */
#include "graphics/ImageTypes.h"

#include <algorithm>
#include <iterator>
#include <ostream>
#include <string>

#include "core/AtomicFileWriter.h"
#include "core/PluggableItems.h"
#include "core/TextCompare.h"
#include "graphics/GifEncoder.h"
#include "graphics/JpegCodec.h"
#include "graphics/PngEncoder.h"

namespace kesta {
namespace {

void EncodeJPEGFile(const Bitmap32& bitmap, int quality, std::ostream& out) {
  // The whole file is built in memory first, so a libjpeg failure throws before any byte reaches
  // out.
  const std::vector<std::uint8_t> data = EncodeJPEG(bitmap, quality, false);
  WriteBytes(out, data.data(), data.size());
}

// The quality picks zlib's compression level: quality div 10 - 1, within 0 to 9.
void EncodePNGFile(const Bitmap32& bitmap, int quality, std::ostream& out) {
  // Quality 85 gives level 7 and 100 gives 9; below 10 the result is -1, which the clamp raises to
  // 0.
  WritePNG(bitmap, std::clamp(quality / 10 - 1, 0, 9), out);
}

void EncodeGIFFile(const Bitmap32& bitmap, int, std::ostream& out) { WriteGIF(bitmap, out); }

// One row per item of the "FileType" key, in its order (its stored value); the
// dialog's text is the item's.
constexpr ImageType kTypes[] = {
    {"JPEG", EncodeJPEGFile, ".jpg", kFileTypeItems[0], "jpg"},
    {"PNG", EncodePNGFile, ".png", kFileTypeItems[1], "png"},
    {"GIF", EncodeGIFFile, ".gif", kFileTypeItems[2], "gif"},
};
constexpr bool InItemOrder() {
  // Compared first, so the loop cannot index past a shorter item list.
  if (std::size(kTypes) != kFileTypeItems.size()) return false;
  for (std::size_t i = 0; i < std::size(kTypes); ++i) {
    if (kTypes[i].ListItem != kFileTypeItems[i]) return false;
  }
  return true;
}
static_assert(InItemOrder(), "one row per item of the \"FileType\" key, at the item's position");

}  // namespace

std::span<const ImageType> ImageTypes() { return kTypes; }

const ImageType& ImageTypeOf(std::int32_t value) {
  const bool listed = value >= 0 && static_cast<std::size_t>(value) < std::size(kTypes);
  return kTypes[listed ? static_cast<std::size_t>(value) : 0];
}

const ImageType* ImageTypeOfPath(const std::filesystem::path& path) {
  const std::string extension = path.extension().string();
  for (const ImageType& type : kTypes) {
    // Both sides include the dot; "a.jpeg" matches no row and gives null.
    if (SameText(extension, type.Extension)) return &type;
  }
  return nullptr;
}

}  // namespace kesta
