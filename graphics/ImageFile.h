#pragma once

#include <filesystem>

#include "graphics/Bitmap32.h"

namespace kesta {

// Writes bitmap to path as a JPEG, PNG or GIF file, chosen by the extension of
// path without regard to case (".jpg", ".png", ".gif"). Any other extension
// writes nothing. quality (1 to 100) sets the JPEG quality and the PNG
// compression level (quality div 10 - 1, kept within zlib's 0 to 9); GIF does
// not use it.
// The picture is written to a temporary file in the same folder and renamed
// into place when complete, so the final name only ever holds a whole picture.
// JPEG and PNG failures throw kesta::Error naming the path and the reason;
// GIF failures are ignored and leave any older file of that name as it was.
void SaveImage(const Bitmap32& bitmap, const std::filesystem::path& path, int quality);

}  // namespace kesta
