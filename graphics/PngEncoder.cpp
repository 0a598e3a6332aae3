#include "graphics/PngEncoder.h"

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <png.h>

#include "core/Error.h"
#include "core/SystemError.h"

namespace kesta {
namespace {

struct ErrorText {
  char message[256] = "";
  int system_error = 0;  // errno of a failed write, 0 otherwise
};

// libpng must not return from its error handler: it keeps the reason and jumps
// back to the jump point of the function that called the library.
[[noreturn]] void JumpOnError(png_structp png, png_const_charp message) {
  auto* text = static_cast<ErrorText*>(png_get_error_ptr(png));
  std::snprintf(text->message, sizeof text->message, "%s", message);
  png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

void WriteToStream(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::ostream*>(png_get_io_ptr(png));
  if (!out->write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(length))) {
    static_cast<ErrorText*>(png_get_error_ptr(png))->system_error = errno;
    png_error(png, "cannot write the file");
  }
}

void FlushStream(png_structp png) { static_cast<std::ostream*>(png_get_io_ptr(png))->flush(); }

struct WriteStructDeleter {
  png_infop info = nullptr;
  void operator()(png_structp png) { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

// Every libpng call after creation happens here, under one jump point.
bool Encode(png_structp png, png_infop info, const Bitmap32& bitmap, int compression_level, std::ostream* out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, WriteToStream, FlushStream);
  png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap.Width()), static_cast<png_uint_32>(bitmap.Height()), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, compression_level);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB | PNG_FILTER_UP | PNG_FILTER_AVG | PNG_FILTER_PAETH);
  png_write_info(png, info);
  // Bitmap32 rows are read as they lie in memory; libpng drops the alpha byte.
  if constexpr (std::endian::native == std::endian::little) {
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
  } else {
    png_set_filler(png, 0, PNG_FILLER_BEFORE);
  }
  for (std::int32_t y = 0; y < bitmap.Height(); ++y) {
    png_write_row(png, reinterpret_cast<png_const_bytep>(bitmap.Row(y).data()));
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

void WritePNG(const Bitmap32& bitmap, int compression_level, std::ostream& out) {
  ErrorText errors;
  std::unique_ptr<png_struct, WriteStructDeleter> png(
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, JumpOnError, IgnoreWarning));
  if (!png) throw Error("cannot start the PNG encoder");
  png.get_deleter().info = png_create_info_struct(png.get());
  if (!png.get_deleter().info) throw Error("cannot start the PNG encoder");
  if (!Encode(png.get(), png.get_deleter().info, bitmap, compression_level, &out)) {
    throw Error(SystemErrorText(errors.message, errors.system_error));
  }
}

}  // namespace kesta
