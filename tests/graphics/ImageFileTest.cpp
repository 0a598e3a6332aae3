/*
 * Saves pictures with SaveImage into a scratch folder and reads the files back through libjpeg,
 * giflib and a PNG helper, so the encoders are judged by independent decoders. Synthetic pictures
 * are chosen to suit each check: smooth gradients for lossy error, few flat colours for exact
 * palettes, noise for large files. The remaining tests cover the choice of encoder by extension
 * and the promise that a failed save leaves the folder as it was.
 */
#include "graphics/ImageFile.h"

#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <jpeglib.h>

#include "core/AtomicFileWriter.h"
#include "core/Error.h"
#include "PngPixels.h"
#include "support/ChildProcess.h"
#include "support/ScratchFolder.h"

namespace kesta {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;


// A file that cannot be opened reads as empty, so callers compare the size or the contents
// afterwards.
Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

int Red(std::uint32_t c) { return (c >> 16) & 0xFF; }
int Green(std::uint32_t c) { return (c >> 8) & 0xFF; }
int Blue(std::uint32_t c) { return c & 0xFF; }

// Smooth in every direction but different along x and y and per channel, with
// a translucent alpha, so swapped channels, flipped rows or a kept alpha show.
Bitmap32 Gradient(std::int32_t width = 37, std::int32_t height = 23) {
  Bitmap32 bitmap(width, height);
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      // Dividing by width - 1 makes the last column reach exactly 255, so width and height must be
      // at least 2. Blue stays between 64 and 191, which keeps it distinct from the two full-range
      // channels.
      const std::uint32_t r = static_cast<std::uint32_t>(x * 255 / (width - 1));
      const std::uint32_t g = static_cast<std::uint32_t>(y * 255 / (height - 1));
      const std::uint32_t b = static_cast<std::uint32_t>(64 + (x + 2 * y) * 128 / (width + 2 * height));
      bitmap.SetPixel(x, y, 0x80000000u | (r << 16) | (g << 8) | b);
    }
  }
  return bitmap;
}

// Eight flat colours in bands: few enough for a GIF to keep them exactly.
Bitmap32 Bands() {
  Bitmap32 bitmap(40, 16);
  const std::uint32_t colors[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x123456, 0xFEDCBA, 0x808080};
  for (std::int32_t y = 0; y < bitmap.Height(); ++y)
    for (std::int32_t x = 0; x < bitmap.Width(); ++x) bitmap.SetPixel(x, y, 0xFF000000u | colors[(x / 5 + y / 8) % 8]);
  return bitmap;
}

// Random pixels: no encoder makes them small.
Bitmap32 Noise() {
  Bitmap32 bitmap(300, 200);
  // A fixed seed gives the same picture on every run.
  std::uint32_t state = 12345;
  for (std::int32_t y = 0; y < bitmap.Height(); ++y)
    for (std::uint32_t& pixel : bitmap.Row(y)) pixel = (state = state * 1664525u + 1013904223u) | 0xFF000000u;
  return bitmap;
}

// Mean absolute difference per channel between two RGB pictures of one size.
double MeanError(const Bitmap32& a, const Bitmap32& b) {
  EXPECT_EQ(a.Width(), b.Width());
  EXPECT_EQ(a.Height(), b.Height());
  double total = 0;
  for (std::int32_t y = 0; y < a.Height(); ++y) {
    for (std::int32_t x = 0; x < a.Width(); ++x) {
      const std::uint32_t p = a.Pixel(x, y), q = b.Pixel(x, y);
      // Alpha is left out, so the translucent Gradient can be compared with the opaque pixels of a
      // decoded file.
      total += std::abs(Red(p) - Red(q)) + std::abs(Green(p) - Green(q)) + std::abs(Blue(p) - Blue(q));
    }
  }
  return total / (3.0 * a.Width() * a.Height());
}

// The mean colour of each 4 x 4 block.
Bitmap32 BlockMeans(const Bitmap32& bitmap) {
  // Rows and columns beyond a multiple of 4 are dropped; a 200 x 120 picture gives 50 x 30 means
  // without loss.
  Bitmap32 means(bitmap.Width() / 4, bitmap.Height() / 4);
  for (std::int32_t by = 0; by < means.Height(); ++by) {
    for (std::int32_t bx = 0; bx < means.Width(); ++bx) {
      int r = 0, g = 0, b = 0;
      for (std::int32_t y = by * 4; y < by * 4 + 4; ++y) {
        for (std::int32_t x = bx * 4; x < bx * 4 + 4; ++x) {
          r += Red(bitmap.Pixel(x, y)), g += Green(bitmap.Pixel(x, y)), b += Blue(bitmap.Pixel(x, y));
        }
      }
      // Adding 8 before dividing by the 16 pixels rounds to the nearest value: a sum of 40 gives
      // 3, not 2.
      means.SetPixel(bx, by, 0xFF000000u | static_cast<std::uint32_t>((r + 8) / 16 << 16 | (g + 8) / 16 << 8 | (b + 8) / 16));
    }
  }
  return means;
}

// The defaults are values the test rejects, so a field that was not filled in from the file cannot
// pass.
struct JpegFile {
  bool progressive = true;
  int components = 0;
  Bitmap32 pixels;
};

JpegFile DecodeJpegFile(const fs::path& path) {
  const Bytes data = ReadFile(path);
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr errors{};
  cinfo.err = jpeg_std_error(&errors);  // a damaged file ends the test binary, which fails the test
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data.data(), data.size());
  jpeg_read_header(&cinfo, TRUE);
  JpegFile file;
  file.progressive = cinfo.progressive_mode;
  // The number of components stored in the file, which is independent of the RGB output requested
  // next.
  file.components = cinfo.num_components;
  // The output colour space has to be set after the header is read, which fills in a default, and
  // before decompression starts. The output size is valid only after the start.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  file.pixels.SetSize(static_cast<std::int32_t>(cinfo.output_width), static_cast<std::int32_t>(cinfo.output_height));
  std::vector<JSAMPLE> row(cinfo.output_width * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    // Taken before the read, because jpeg_read_scanlines advances output_scanline.
    const auto y = static_cast<std::int32_t>(cinfo.output_scanline);
    JSAMPROW rows[] = {row.data()};
    jpeg_read_scanlines(&cinfo, rows, 1);
    for (std::int32_t x = 0; x < file.pixels.Width(); ++x) {
      const JSAMPLE* p = &row[static_cast<std::size_t>(x) * 3];
      file.pixels.SetPixel(x, y, 0xFF000000u | (p[0] << 16) | (p[1] << 8) | p[2]);
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return file;
}

// Zero counts and an empty bitmap mean the file could not be opened or has no image with a global
// palette.
struct GifFile {
  int image_count = 0;
  int color_count = 0;
  bool has_extensions = false;
  Bitmap32 pixels;
};

GifFile DecodeGifFile(const fs::path& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  // A fatal ASSERT cannot be used in a function that returns a value, so the failure is recorded
  // here and the early return below avoids the null pointer.
  EXPECT_NE(gif, nullptr) << GifErrorString(error);
  GifFile file;
  if (!gif) return file;
  EXPECT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
  file.image_count = gif->ImageCount;
  // Only the global palette is consulted; pixels are looked up in it, not in a palette local to
  // the image.
  const ColorMapObject* map = gif->SColorMap;
  file.color_count = map ? map->ColorCount : 0;
  if (gif->ImageCount >= 1 && map) {
    const SavedImage& image = gif->SavedImages[0];
    // GIF marks a transparent colour in an extension block ahead of the image, so having no blocks
    // means no transparency.
    file.has_extensions = image.ExtensionBlockCount > 0;
    file.pixels.SetSize(image.ImageDesc.Width, image.ImageDesc.Height);
    for (std::int32_t y = 0; y < file.pixels.Height(); ++y) {
      for (std::int32_t x = 0; x < file.pixels.Width(); ++x) {
        // The raster holds one palette index per pixel, row after row without padding.
        const GifColorType c = map->Colors[image.RasterBits[y * image.ImageDesc.Width + x]];
        file.pixels.SetPixel(x, y, 0xFF000000u | (c.Red << 16) | (c.Green << 8) | c.Blue);
      }
    }
  }
  DGifCloseFile(gif, &error);
  return file;
}

TEST(ImageFile, JpegIsBaselineColourAndCloseToTheSource) {
  ScratchFolder folder;
  const Bitmap32 source = Gradient();
  for (int quality : {100, 85, 25}) {
    SCOPED_TRACE(quality);
    SaveImage(source, folder / "frame.jpg", quality);
    const JpegFile file = DecodeJpegFile(folder / "frame.jpg");
    EXPECT_FALSE(file.progressive);
    EXPECT_EQ(file.components, 3);
    // The bounds are mean differences per channel on the 0 to 255 scale; the lowest quality is
    // allowed three times the error.
    EXPECT_LT(MeanError(file.pixels, source), quality >= 85 ? 2.0 : 6.0);
  }
  // Lower quality, smaller file: the quality reaches the encoder.
  SaveImage(source, folder / "best.jpg", 100);
  SaveImage(source, folder / "poor.jpg", 10);
  EXPECT_GT(fs::file_size(folder / "best.jpg"), 2 * fs::file_size(folder / "poor.jpg"));
}

TEST(ImageFile, GifKeepsFewColoursExactlyAndReducesManyToAPalette) {
  ScratchFolder folder;
  SaveImage(Bands(), folder / "bands.gif", 85);
  const GifFile bands = DecodeGifFile(folder / "bands.gif");
  EXPECT_EQ(bands.image_count, 1);
  EXPECT_FALSE(bands.has_extensions);  // no transparency
  EXPECT_EQ(bands.color_count, 8);
  EXPECT_EQ(bands.pixels, Bands());

  // Red and green alone tell the 256 pixels apart, as each (x, y) has its own pair of multiples of
  // 16.
  Bitmap32 full(16, 16);  // exactly 256 colours: the most a palette holds unchanged
  for (std::int32_t y = 0; y < 16; ++y)
    for (std::int32_t x = 0; x < 16; ++x) full.SetPixel(x, y, 0xFF000000u | static_cast<std::uint32_t>(x * 16 << 16 | y * 16 << 8 | (x ^ y)));
  SaveImage(full, folder / "full.gif", 85);
  const GifFile kept = DecodeGifFile(folder / "full.gif");
  EXPECT_EQ(kept.color_count, 256);
  EXPECT_EQ(kept.pixels, full);

  const Bitmap32 gradient = Gradient(200, 120);  // thousands of colours
  SaveImage(gradient, folder / "gradient.gif", 85);
  const GifFile reduced = DecodeGifFile(folder / "gradient.gif");
  EXPECT_EQ(reduced.image_count, 1);
  EXPECT_FALSE(reduced.has_extensions);
  EXPECT_LE(reduced.color_count, 256);
  // Each pixel is off by about half a palette step, but diffusion keeps the
  // average colour of every small area close to the source.
  EXPECT_LT(MeanError(reduced.pixels, gradient), 6.0);
  EXPECT_LT(MeanError(BlockMeans(reduced.pixels), BlockMeans(gradient)), 1.5);
}

TEST(ImageFile, ExtensionChoosesTheEncoderWithoutRegardToCase) {
  ScratchFolder folder;
  const struct {
    const char* name;
    Bytes magic;
  } cases[] = {
      {"a.Jpg", {0xFF, 0xD8, 0xFF}},
      {"b.JPG", {0xFF, 0xD8, 0xFF}},
      {"c.pNg", {0x89, 'P', 'N', 'G'}},
      {"d.GIF", {'G', 'I', 'F', '8'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SaveImage(Gradient(), folder / c.name, 85);
    const Bytes data = ReadFile(folder / c.name);
    // Must be fatal: the comparison below reads as many bytes from data as magic holds.
    ASSERT_GE(data.size(), c.magic.size());
    EXPECT_TRUE(std::equal(c.magic.begin(), c.magic.end(), data.begin()));
  }
  EXPECT_EQ(folder.Names().size(), std::size(cases));  // no temporary left behind
}

TEST(ImageFile, OtherExtensionsWriteNothing) {
  ScratchFolder folder;
  // Near misses: \"b.jpeg\" is not an accepted spelling, and in \"d.jpg.txt\" only the last
  // extension counts. Such names are ignored without an error.
  for (const char* name : {"a.bmp", "b.jpeg", "c", "d.jpg.txt", "e.jp"}) {
    EXPECT_NO_THROW(SaveImage(Gradient(), folder / name, 85));
  }
  EXPECT_TRUE(folder.Names().empty());
}

TEST(ImageFile, ReplacesAnOlderFileOfTheSameName) {
  ScratchFolder folder;
  WriteFile(folder / "frame.png", "older picture");
  SaveImage(Bands(), folder / "frame.png", 85);
  // PNG is lossless and Bands is opaque, so the pixels must match exactly, and no bytes of the
  // older content may get in the way.
  EXPECT_EQ(DecodedPngPixels(ReadFile(folder / "frame.png")), Bands());
  EXPECT_EQ(folder.Names(), std::set<std::string>{"frame.png"});
}

// Runs body in a child process that may write files of at most limit bytes;
// SIGXFSZ is ignored so an oversized write fails instead of ending the child.
int ExitCodeWithFileSizeLimit(rlim_t limit, const std::function<int()>& body) {
  const testing::ChildOutcome outcome = testing::RunInChild(
      [&] {
        // With the signal ignored, a write beyond the limit fails with EFBIG, whose text is the
        // \"File too large\" looked for below.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit size_limit{limit, limit};
        setrlimit(RLIMIT_FSIZE, &size_limit);
        // Ends the child at once with the body's result, without running exit handlers inherited
        // from the test program.
        std::_Exit(body());
      },
      std::chrono::seconds(60), 1024);
  // Adding 100 keeps death by a signal apart from the body's own small codes: signal 9 is reported
  // as 109.
  return outcome.Exited ? outcome.ExitCode : 100 + outcome.Signal;
}

TEST(ImageFile, AFailedWriteKeepsTheOlderFileAndLeavesNoPartialFile) {
  // kSilent means SaveImage returned normally despite the limit; kOtherError means it threw, but
  // the message lacked the path or the reason.
  enum { kReported = 0, kSilent = 1, kOtherError = 2 };
  const struct {
    const char* name;
    int outcome;
  } cases[] = {{"frame.jpg", kReported}, {"frame.png", kReported}, {"frame.gif", kReported}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    const fs::path path = folder / c.name;
    WriteFile(path, "older picture");
    // The 60000 noise pixels at quality 100 need far more than 4096 bytes in each format, so the
    // limit is hit during the save.
    const int exit_code = ExitCodeWithFileSizeLimit(4096, [&] {
      try {
        SaveImage(Noise(), path, 100);
        // The lambda has no declared return type, so both returns must have the same type;
        // int{...} converts the enumerator.
        return int{kSilent};
      } catch (const Error& error) {
        const std::string message = error.what();
        const bool named = message.find(path.string()) != std::string::npos &&
                           message.find("File too large") != std::string::npos;
        return named ? int{kReported} : int{kOtherError};
      }
    });
    EXPECT_EQ(exit_code, c.outcome);
    // The older file must be the only entry, so a temporary file from the failed attempt has to be
    // gone as well.
    EXPECT_EQ(folder.Names(), std::set<std::string>{c.name});
    const Bytes kept = ReadFile(path);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "older picture");
  }
}

TEST(ImageFile, EncoderAndFolderErrorsNameThePath) {
  ScratchFolder folder;
  WriteFile(folder / "not-a-folder", "");
  // Two sources of failure: a path that runs through a regular file, and a bitmap without pixels
  // that the encoder refuses although the folder is writable.
  const struct {
    Bitmap32 bitmap;
    fs::path path;
    const char* reason;
  } cases[] = {
      {Gradient(), folder / "not-a-folder" / "frame.jpg", "Not a directory"},
      {Gradient(), folder / "not-a-folder" / "frame.png", "Not a directory"},
      {Gradient(), folder / "not-a-folder" / "frame.gif", "Not a directory"},
      {Bitmap32(), folder / "empty.jpg", "Empty JPEG image"},
      {Bitmap32(), folder / "empty.png", "Empty PNG image"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    try {
      SaveImage(c.bitmap, c.path, 85);
      // Reached only if SaveImage returns; an exception of a type other than CannotWrite escapes
      // the handler and fails the test too.
      ADD_FAILURE() << "no error";
    } catch (const CannotWrite& error) {
      EXPECT_NE(std::string(error.what()).find("\"" + c.path.string() + "\""), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
      EXPECT_EQ(error.Path(), c.path);
    }
  }
  // The refused empty bitmaps must not leave empty files behind either.
  EXPECT_EQ(folder.Names(), std::set<std::string>{"not-a-folder"});
}

}  // namespace
}  // namespace kesta
