/*
 * Encodes a bitmap as a GIF through giflib, which hands its output to a std::ostream by way of
 * WriteToStream. WriteGIF reduces the colours first, then writes the screen descriptor, the image
 * descriptor, the rows and the trailer, in the order the format requires. The unique_ptr deleters
 * release giflib's objects when a step throws.
 */
#include "graphics/GifEncoder.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <string>
#include <vector>

#include <gif_lib.h>

#include "core/Error.h"
#include "graphics/ColorQuantizer.h"

namespace kesta {
namespace {

constexpr std::int32_t kMaxSide = 65535;  // GIF stores sizes in 16 bits

// giflib takes a count other than length as a failed write, so a stream error returns 0 and
// surfaces through the calling giflib function.
int WriteToStream(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<std::ostream*>(gif->UserData);
  return out->write(reinterpret_cast<const char*>(data), length) ? length : 0;
}

struct GifCloser {
  void operator()(GifFileType* gif) const { EGifCloseFile(gif, nullptr); }
};
struct ColorMapDeleter {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

void Check(int result, const GifFileType* gif) {
  if (result == GIF_ERROR) throw Error(std::string("cannot write the GIF: ") + GifErrorString(gif->Error));
}

std::unique_ptr<ColorMapObject, ColorMapDeleter> MakeColorMap(const std::vector<std::uint32_t>& palette) {
  // A GIF colour table holds a power of two entries, at least two.
  const int size = static_cast<int>(std::bit_ceil(std::max<std::size_t>(palette.size(), 2)));
  std::unique_ptr<ColorMapObject, ColorMapDeleter> map(GifMakeMapObject(size, nullptr));
  if (!map) throw Error("cannot write the GIF: out of memory");
  for (int i = 0; i < size; ++i) {
    // Slots past the palette are black and no pixel refers to them: 5 colours give a table of 8
    // with entries 5 to 7 as padding.
    const std::uint32_t color = i < static_cast<int>(palette.size()) ? palette[static_cast<std::size_t>(i)] : 0;
    map->Colors[i] = {static_cast<GifByteType>(color >> 16), static_cast<GifByteType>(color >> 8),
                      static_cast<GifByteType>(color)};
  }
  return map;
}

}  // namespace

void WriteGIF(const Bitmap32& bitmap, std::ostream& out) {
  if (bitmap.Width() > kMaxSide || bitmap.Height() > kMaxSide) throw Error("the picture is too large for a GIF");
  PalettedImage image = QuantizeColors(bitmap);
  auto map = MakeColorMap(image.palette);

  int error = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(EGifOpen(&out, WriteToStream, &error));
  if (!gif) throw Error(std::string("cannot write the GIF: ") + GifErrorString(error));
  Check(EGifPutScreenDesc(gif.get(), image.width, image.height, map->BitsPerPixel, 0, map.get()), gif.get());
  // The null colour map makes the image use the screen's table, and false means not interlaced, so
  // rows follow from top to bottom.
  Check(EGifPutImageDesc(gif.get(), 0, 0, image.width, image.height, false, nullptr), gif.get());
  for (std::int32_t y = 0; y < image.height; ++y) {
    Check(EGifPutLine(gif.get(), image.indices.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width),
                      image.width),
          gif.get());
  }
  // Closing writes the trailer and can fail, so its result is checked here instead of being
  // dropped by GifCloser; release() keeps the deleter from closing a second time.
  if (EGifCloseFile(gif.release(), &error) == GIF_ERROR) {
    throw Error(std::string("cannot write the GIF: ") + GifErrorString(error));
  }
}

}  // namespace kesta
