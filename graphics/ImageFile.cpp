/*
 * Separates encoding a picture in memory from writing it to disk. EncodeImage stores an encoder's
 * exception in its result, and WriteImage rethrows it, so both kinds of failure are reported in
 * one place.
 */
#include "graphics/ImageFile.h"

#include <sstream>

#include "core/AtomicFileWriter.h"
#include "core/Error.h"
#include "graphics/ImageTypes.h"

namespace kesta {

EncodedImage EncodeImage(const Bitmap32& bitmap, std::filesystem::path path, int quality) {
  EncodedImage image{std::move(path), {}, nullptr};
  // path has been moved from, so the lookup must use image.path.
  const ImageType* type = ImageTypeOfPath(image.path);
  if (!type) return image;
  try {
    std::ostringstream out;
    type->Encode(bitmap, quality, out);
    image.bytes = std::move(out).str();
  } catch (...) {
    image.failure = std::current_exception();
  }
  return image;
}

void WriteImage(const EncodedImage& image) {
  if (!ImageTypeOfPath(image.path)) return;
  try {
    // Rethrown inside the try, so an encoder's Error also becomes CannotWrite, before a file is
    // opened.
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
