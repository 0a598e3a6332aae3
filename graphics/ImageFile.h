#pragma once

#include <exception>
#include <filesystem>
#include <string>

#include "graphics/Bitmap32.h"

namespace kesta {

// A picture encoded for its file and not yet written: the file's bytes, or
// why they could not be made.
struct EncodedImage {
  std::filesystem::path path;
  std::string bytes;
  std::exception_ptr failure;
};

// Encodes bitmap with the image type (graphics/ImageTypes.h) whose extension
// path has, without regard to case; any other extension gives no bytes.
// quality (1 to 100) goes to the type's encoder.
// Never throws: a failure is kept in the result. Safe on any thread.
EncodedImage EncodeImage(const Bitmap32& bitmap, std::filesystem::path path, int quality);

// Writes an encoded picture to its path; an unknown extension writes nothing.
// The bytes go to a temporary file in the same folder that is renamed into
// place when complete, so the final name only ever holds a whole picture.
// A failure of the encoding or the writing throws CannotWrite (core/AtomicFileWriter.h)
// with the path and the reason, and leaves any older file of that name as it was.
void WriteImage(const EncodedImage& image);

// Encodes and writes at once: WriteImage(EncodeImage(bitmap, path, quality)).
void SaveImage(const Bitmap32& bitmap, const std::filesystem::path& path, int quality);

}  // namespace kesta
