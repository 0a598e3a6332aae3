#include "graphics/ImageFile.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>

#include "core/AtomicFileWriter.h"
#include "core/Error.h"
#include "core/TextCompare.h"
#include "graphics/GifEncoder.h"
#include "graphics/JpegCodec.h"
#include "graphics/PngEncoder.h"

namespace kesta {
namespace {

void WriteJPEGFile(const Bitmap32& bitmap, int quality, std::ostream& out) {
  const std::vector<std::uint8_t> data = EncodeJPEG(bitmap, quality, false);
  WriteBytes(out, data.data(), data.size());
}

void WritePNGFile(const Bitmap32& bitmap, int quality, std::ostream& out) {
  WritePNG(bitmap, std::clamp(quality / 10 - 1, 0, 9), out);
}

void WriteGIFFile(const Bitmap32& bitmap, int, std::ostream& out) { WriteGIF(bitmap, out); }

struct ImageFormat {
  std::string_view extension;
  void (*write)(const Bitmap32&, int quality, std::ostream&);
};

constexpr ImageFormat kFormats[] = {
    {".jpg", WriteJPEGFile},
    {".png", WritePNGFile},
    {".gif", WriteGIFFile},
};

const ImageFormat* FormatOf(const std::filesystem::path& path) {
  const std::string extension = path.extension().string();
  for (const ImageFormat& format : kFormats) {
    if (SameText(extension, format.extension)) return &format;
  }
  return nullptr;
}

}  // namespace

EncodedImage EncodeImage(const Bitmap32& bitmap, std::filesystem::path path, int quality) {
  EncodedImage image{std::move(path), {}, nullptr};
  const ImageFormat* format = FormatOf(image.path);
  if (!format) return image;
  try {
    std::ostringstream out;
    format->write(bitmap, quality, out);
    image.bytes = std::move(out).str();
  } catch (...) {
    image.failure = std::current_exception();
  }
  return image;
}

void WriteImage(const EncodedImage& image) {
  const ImageFormat* format = FormatOf(image.path);
  if (!format) return;
  try {
    if (image.failure) std::rethrow_exception(image.failure);
    AtomicFileWriter file(image.path);
    WriteBytes(file.Stream(), image.bytes.data(), image.bytes.size());
    file.Commit();
  } catch (const Error& error) {
    throw CannotWrite(image.path, error.what());
  }  // anything else (out of memory) stays what it is
}

void SaveImage(const Bitmap32& bitmap, const std::filesystem::path& path, int quality) {
  WriteImage(EncodeImage(bitmap, path, quality));
}

}  // namespace kesta
