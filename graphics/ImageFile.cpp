#include "graphics/ImageFile.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "core/AtomicFileWriter.h"
#include "core/Error.h"
#include "core/Platform.h"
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
  bool reports_errors;
};

// GIF failures are not reported: a missing GIF must not stop a run.
constexpr ImageFormat kFormats[] = {
    {".jpg", WriteJPEGFile, true},
    {".png", WritePNGFile, true},
    {".gif", WriteGIFFile, false},
};

const ImageFormat* FormatOf(const std::filesystem::path& path) {
  const std::string extension = path.extension().string();
  for (const ImageFormat& format : kFormats) {
    if (SameText(extension, format.extension)) return &format;
  }
  return nullptr;
}

}  // namespace

void SaveImage(const Bitmap32& bitmap, const std::filesystem::path& path, int quality) {
  const ImageFormat* format = FormatOf(path);
  if (!format) return;
  try {
    AtomicFileWriter file(path);
    format->write(bitmap, quality, file.Stream());
    file.Commit();
  } catch (const Error& error) {
    if (format->reports_errors) throw Error(CannotWriteText(path, error.what()));
    DebugTrace(CannotWriteText(path, error.what()));
  } catch (const std::exception& error) {
    if (format->reports_errors) throw;  // out of memory stays what it is
    DebugTrace(CannotWriteText(path, error.what()));
  }
}

}  // namespace kesta
