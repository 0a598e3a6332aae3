#include "graphics/JpegCodec.h"

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <jpeglib.h>

#include "core/Error.h"

namespace kesta {
namespace {

// Bitmap32 words are 0xAARRGGBB; libjpeg-turbo reads and writes them directly
// in the byte order they have in memory, ignoring (and filling) the alpha byte.
constexpr J_COLOR_SPACE kBitmapColorSpace =
    std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;

// A JPEG of n bytes cannot honestly hold more than this many pixels per byte:
// even a flat picture needs a code for every 8x8 block. Larger claims are
// refused before the pixels are allocated.
constexpr std::size_t kMaxPixelsPerByte = 1024;

// libjpeg calls error_exit on a fatal error and expects it not to return; it
// jumps back to the jump point of the function that called the library.
// Warnings (damaged data that libjpeg would paper over) are treated the same.
struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void JumpOnError(j_common_ptr cinfo) {
  auto* manager = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, manager->message);
  std::longjmp(manager->jump, 1);
}

void JumpOnWarning(j_common_ptr cinfo, int level) {
  if (level < 0) JumpOnError(cinfo);
}

jpeg_error_mgr* UseErrorManager(ErrorManager* manager) {
  jpeg_std_error(&manager->pub);
  manager->pub.error_exit = JumpOnError;
  return &manager->pub;
}

struct CompressDeleter {
  void operator()(jpeg_compress_struct* cinfo) const { jpeg_destroy_compress(cinfo); }
};
struct DecompressDeleter {
  void operator()(jpeg_decompress_struct* cinfo) const { jpeg_destroy_decompress(cinfo); }
};
struct MallocDeleter {
  void operator()(unsigned char* p) const { std::free(p); }
};

JSAMPROW RowPointer(const Bitmap32& bitmap, std::int32_t y) {
  // libjpeg takes non-const rows but only reads them while compressing.
  return reinterpret_cast<JSAMPROW>(const_cast<std::uint32_t*>(bitmap.Row(y).data()));
}

struct MemoryOutput {
  unsigned char* data = nullptr;
  unsigned long size = 0;
};

// Every libjpeg call of compression happens here, under one jump point. The
// state it changes lives in the caller, so nothing here is lost by the jump.
bool Compress(jpeg_compress_struct* cinfo, ErrorManager* errors, const Bitmap32& bitmap, int quality,
              bool progressive, MemoryOutput* output) {
  if (setjmp(errors->jump)) return false;
  jpeg_create_compress(cinfo);
  jpeg_mem_dest(cinfo, &output->data, &output->size);
  cinfo->image_width = static_cast<JDIMENSION>(bitmap.Width());
  cinfo->image_height = static_cast<JDIMENSION>(bitmap.Height());
  cinfo->input_components = 4;
  cinfo->in_color_space = kBitmapColorSpace;
  jpeg_set_defaults(cinfo);
  jpeg_set_quality(cinfo, std::clamp(quality, 1, 100), TRUE);
  if (quality >= 90) {
    // Keep full colour resolution at the highest qualities (no chroma subsampling).
    for (int c = 0; c < cinfo->num_components; ++c) {
      cinfo->comp_info[c].h_samp_factor = 1;
      cinfo->comp_info[c].v_samp_factor = 1;
    }
  }
  if (progressive) jpeg_simple_progression(cinfo);
  jpeg_start_compress(cinfo, TRUE);
  while (cinfo->next_scanline < cinfo->image_height) {
    JSAMPROW row = RowPointer(bitmap, static_cast<std::int32_t>(cinfo->next_scanline));
    jpeg_write_scanlines(cinfo, &row, 1);
  }
  jpeg_finish_compress(cinfo);
  return true;
}

bool Decompress(jpeg_decompress_struct* cinfo, ErrorManager* errors, std::span<const std::uint8_t> data,
                Bitmap32* decoded) {
  if (setjmp(errors->jump)) return false;
  jpeg_create_decompress(cinfo);
  jpeg_mem_src(cinfo, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(cinfo, TRUE);
  const std::size_t pixels = std::size_t{cinfo->image_width} * cinfo->image_height;
  if (pixels > kMaxPixelsPerByte * data.size()) return false;
  cinfo->out_color_space = kBitmapColorSpace;
  jpeg_start_decompress(cinfo);
  decoded->SetSize(static_cast<std::int32_t>(cinfo->output_width), static_cast<std::int32_t>(cinfo->output_height));
  while (cinfo->output_scanline < cinfo->output_height) {
    auto* row = reinterpret_cast<JSAMPROW>(decoded->Row(static_cast<std::int32_t>(cinfo->output_scanline)).data());
    jpeg_read_scanlines(cinfo, &row, 1);
  }
  jpeg_finish_decompress(cinfo);
  return true;
}

}  // namespace

std::vector<std::uint8_t> EncodeJPEG(const Bitmap32& bitmap, int quality, bool progressive) {
  ErrorManager errors{};
  jpeg_compress_struct cinfo{};
  cinfo.err = UseErrorManager(&errors);
  std::unique_ptr<jpeg_compress_struct, CompressDeleter> library(&cinfo);
  MemoryOutput output;
  const bool done = Compress(&cinfo, &errors, bitmap, quality, progressive, &output);
  std::unique_ptr<unsigned char, MallocDeleter> buffer(output.data);
  if (!done) throw Error(errors.message);
  return {output.data, output.data + output.size};
}

bool DecodeJPEG(std::span<const std::uint8_t> data, Bitmap32& bitmap) {
  if (data.empty()) return false;
  ErrorManager errors{};
  jpeg_decompress_struct cinfo{};
  cinfo.err = UseErrorManager(&errors);
  errors.pub.emit_message = JumpOnWarning;
  std::unique_ptr<jpeg_decompress_struct, DecompressDeleter> library(&cinfo);
  Bitmap32 decoded;
  if (!Decompress(&cinfo, &errors, data, &decoded)) return false;
  bitmap = std::move(decoded);
  return true;
}

}  // namespace kesta
