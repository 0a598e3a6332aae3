/*
 * Measures and draws text through one font face shared by the whole process. Both entry points
 * lock the cache, obtain the face and lay out the glyphs; drawing then renders them into a
 * coverage mask and blends that mask into the bitmap. The face carries the current size and the
 * last loaded glyph, so the lock must be held from the Face call until the last use of the face.
 * Layout works in FreeType's 26.6 fixed point at the supersampled size, so 64 * 4 = 256 units make
 * one final pixel.
 */
#include "graphics/Caption.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "core/Error.h"
#include "core/Utf8.h"

// Text is rasterised at four times its size and every 4 x 4 block averaged into one coverage
// value, so edges get 17+ levels of grey whatever hinting the font has.
namespace kesta {
namespace {

constexpr int kSupersample = 4;
constexpr int kDotsPerInch = 96;
constexpr const char* kFallbackFamily = "DejaVu Sans";

// These deleters tie each C handle to a unique_ptr, so an Error thrown half-way through a lookup
// still releases what was created.
struct LibraryDeleter {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceDeleter {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
struct ConfigDeleter {
  void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
struct PatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using LibraryPtr = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryDeleter>;
using FacePtr = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceDeleter>;
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;
using ConfigPtr = std::unique_ptr<FcConfig, ConfigDeleter>;

// Index selects the face within the file, since one font collection file can hold several.
struct FontFile {
  std::string Path;
  int Index = 0;
};

// The file fontconfig picks for the family and style, preferring DejaVu Sans over its generic
// defaults when the family is not installed. The family is added as a value, never parsed as a
// pattern, so no text in it can change the query.
FontFile FindFontFile(FcConfig* config, const TCaptionFont& font) {
  PatternPtr pattern(FcPatternCreate());
  if (!pattern) throw Error("Cannot create a font pattern");
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(font.Family.c_str()));
  // The order matters: fontconfig favours earlier family values, so the fallback has to follow the
  // requested family.
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(kFallbackFamily));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, font.Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, font.Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  // Both substitutions must run before FcFontMatch, which expects a completed pattern.
  FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  const PatternPtr match(FcFontMatch(config, pattern.get(), &result));
  FcChar8* file = nullptr;
  if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) {
    throw Error("Cannot find the font \"" + font.Family + "\"");
  }
  // The file name belongs to the match pattern, so it is copied into a string before the pattern
  // is destroyed.
  FontFile found{reinterpret_cast<const char*>(file), 0};
  // The result is not checked: without an index in the pattern, Index stays 0, the first face.
  FcPatternGetInteger(match.get(), FC_INDEX, 0, &found.Index);
  return found;
}

// The face of the last font used, kept open so that a caption on every frame does not look up
// and load the font again.
class FaceCache {
public:
  // The caller must hold Lock() during the call and while using the result, because a later call
  // may free the face or change its size.
  FT_Face Face(const TCaptionFont& font) {
    // Configuration and library are created on first use. If either fails its pointer stays null,
    // so the next call tries again.
    if (!config_) {
      config_.reset(FcInitLoadConfigAndFonts());
      if (!config_) throw Error("Cannot load the font configuration");
    }
    if (!library_) {
      FT_Library library = nullptr;
      if (FT_Init_FreeType(&library) != 0) throw Error("Cannot initialise FreeType");
      library_.reset(library);
    }
    // Size is left out because it can change without reloading the file, and Color because it does
    // not affect the glyphs.
    if (!face_ || font.Family != family_ || font.Bold != bold_ || font.Italic != italic_) {
      // The old face goes first and the family and style are stored only after success, so a
      // failed load leaves no face and the next call looks the font up again.
      face_.reset();
      const FontFile file = FindFontFile(config_.get(), font);
      FT_Face face = nullptr;
      if (FT_New_Face(library_.get(), file.Path.c_str(), file.Index, &face) != 0) {
        throw Error("Cannot load the font file " + file.Path);
      }
      face_.reset(face);
      family_ = font.Family;
      bold_ = font.Bold;
      italic_ = font.Italic;
      // A new face has no size set yet; 0 never equals the clamped size below, so this forces
      // FT_Set_Char_Size to run.
      size_ = 0;
    }
    const int size = std::max(font.Size, 1);
    if (size != size_) {
      // The height is in 1/64 points and width 0 means the same as the height. Size 10 becomes 10
      // * 64 * 4 = 2560, or 40 points, which at 96 dots per inch is about 53.3 fine pixels, or
      // 13.3 final ones.
      if (FT_Set_Char_Size(face_.get(), 0, static_cast<FT_F26Dot6>(size) * 64 * kSupersample, kDotsPerInch,
                           kDotsPerInch) != 0) {
        throw Error("Cannot set the font size " + std::to_string(size));
      }
      size_ = size;
    }
    return face_.get();
  }

  // Handed out rather than taken inside Face, because the lock has to outlast that call.
  std::mutex& Lock() { return lock_; }

private:
  std::mutex lock_;
  ConfigPtr config_;
  LibraryPtr library_;  // declared before the face, so it is released after it
  FacePtr face_;
  std::string family_;
  bool bold_ = false;
  bool italic_ = false;
  int size_ = 0;
};

FaceCache& Cache() {
  static FaceCache cache;
  return cache;
}

struct PlacedGlyph {
  FT_UInt Index;
  FT_Pos PenX;  // 26.6, at the supersampled size
};

// Glyphs with their pen positions (kerning applied) and the pen's end, at the supersampled size.
struct TextLayout {
  std::vector<PlacedGlyph> Glyphs;
  FT_Pos Advance = 0;
  FT_Pos Ascender = 0;
  FT_Pos Height = 0;
};

// Layout and rendering load glyphs with the same flags, so the advances agree with the outlines
// drawn.
constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;

TextLayout LayOut(FT_Face face, std::string_view text) {
  TextLayout layout;
  layout.Ascender = face->size->metrics.ascender;
  // FreeType's descender is normally negative, so subtracting it adds the depth below the
  // baseline.
  layout.Height = face->size->metrics.ascender - face->size->metrics.descender;
  FT_UInt previous = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t code = NextCodePoint(text, pos);
    const FT_UInt index = FT_Get_Char_Index(face, code);
    // Index 0 is the missing glyph and also marks the start of the text, so neither takes part in
    // kerning. A missing glyph is still placed.
    if (previous != 0 && index != 0 && FT_HAS_KERNING(face)) {
      FT_Vector delta{};
      if (FT_Get_Kerning(face, previous, index, FT_KERNING_UNFITTED, &delta) == 0) layout.Advance += delta.x;
    }
    // Kerning is added before the pen position is stored and so moves this glyph, while the
    // advance added afterwards moves the next one.
    layout.Glyphs.push_back({index, layout.Advance});
    if (FT_Load_Glyph(face, index, kLoadFlags) == 0) layout.Advance += face->glyph->advance.x;
    previous = index;
  }
  return layout;
}

// Rounds up so that a partly used pixel counts: 1000 units over 256 give 4. Zero or less gives 0.
std::int32_t CeilDivide(FT_Pos value, FT_Pos divisor) {
  return static_cast<std::int32_t>(value <= 0 ? 0 : (value + divisor - 1) / divisor);
}

TextSize SizeOf(const TextLayout& layout) {
  return {CeilDivide(layout.Advance, 64 * kSupersample), CeilDivide(layout.Height, 64 * kSupersample)};
}

// Coverage of the text, 0 to 255 per pixel, with the top-left of its box at (Left, Top)
// relative to the box; ink that overhangs the box is kept.
struct CoverageMask {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::vector<std::uint8_t> Values;
};

// A rendered glyph in fine pixels, placed relative to the text box. It owns a copy because the
// face's glyph slot is reused by the next load.
struct GlyphImage {
  std::int32_t Left;
  std::int32_t Top;
  std::int32_t Width;
  std::int32_t Height;
  std::vector<std::uint8_t> Values;
};

// Plain division rounds towards zero, which would put fine pixel -1 into final pixel 0; this gives
// -1, and -5 over 4 gives -2.
std::int32_t FloorDivide(std::int32_t value, std::int32_t divisor) {
  return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

CoverageMask Rasterise(FT_Face face, const TextLayout& layout) {
  const auto baseline = static_cast<std::int32_t>(layout.Ascender / 64);
  std::vector<GlyphImage> images;
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  for (const PlacedGlyph& glyph : layout.Glyphs) {
    if (FT_Load_Glyph(face, glyph.Index, kLoadFlags) != 0) continue;
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) continue;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    // Glyphs without ink, such as spaces, need no image; their advance is already in the layout.
    if (bitmap.width == 0 || bitmap.rows == 0) continue;
    // bitmap_top counts upwards from the baseline while rows count downwards, hence the
    // subtraction.
    GlyphImage image{static_cast<std::int32_t>(glyph.PenX / 64) + face->glyph->bitmap_left,
                     baseline - face->glyph->bitmap_top, static_cast<std::int32_t>(bitmap.width),
                     static_cast<std::int32_t>(bitmap.rows), {}};
    image.Values.resize(static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height));
    for (std::int32_t row = 0; row < image.Height; ++row) {
      // Rows are pitch bytes apart, which may differ from the width, so they are copied one at a
      // time.
      const unsigned char* from = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
      std::copy_n(from, image.Width, image.Values.begin() + static_cast<std::ptrdiff_t>(row) * image.Width);
    }
    if (images.empty()) {
      left = image.Left, top = image.Top, right = image.Left + image.Width, bottom = image.Top + image.Height;
    } else {
      left = std::min(left, image.Left), top = std::min(top, image.Top);
      right = std::max(right, image.Left + image.Width), bottom = std::max(bottom, image.Top + image.Height);
    }
    images.push_back(std::move(image));
  }

  CoverageMask mask;
  if (images.empty()) return mask;
  // The ink bounds grow outwards to whole final pixels. With left = -3 and right = 9 (exclusive),
  // Left is -1 and Width is 2 + 1 + 1 = 4, covering fine columns -4 to 11.
  mask.Left = FloorDivide(left, kSupersample);
  mask.Top = FloorDivide(top, kSupersample);
  mask.Width = FloorDivide(right - 1, kSupersample) - mask.Left + 1;
  mask.Height = FloorDivide(bottom - 1, kSupersample) - mask.Top + 1;
  // Sum of the 16 samples of each pixel; glyphs that overlap add up, capped at full coverage.
  std::vector<std::uint16_t> sums(static_cast<std::size_t>(mask.Width) * static_cast<std::size_t>(mask.Height));
  // Glyphs are merged at the fine size so that the cap applies to each sample before averaging; an
  // overlap cannot count for more than full coverage.
  std::vector<std::uint8_t> fine(static_cast<std::size_t>(mask.Width * kSupersample) *
                                 static_cast<std::size_t>(mask.Height * kSupersample));
  const std::int32_t fine_width = mask.Width * kSupersample;
  for (const GlyphImage& image : images) {
    for (std::int32_t row = 0; row < image.Height; ++row) {
      const std::int32_t y = image.Top + row - mask.Top * kSupersample;
      for (std::int32_t column = 0; column < image.Width; ++column) {
        const std::int32_t x = image.Left + column - mask.Left * kSupersample;
        auto& value = fine[static_cast<std::size_t>(y) * static_cast<std::size_t>(fine_width) + static_cast<std::size_t>(x)];
        value = static_cast<std::uint8_t>(
            std::min(255, value + image.Values[static_cast<std::size_t>(row * image.Width + column)]));
      }
    }
  }
  for (std::int32_t y = 0; y < mask.Height * kSupersample; ++y) {
    for (std::int32_t x = 0; x < fine_width; ++x) {
      // The largest sum is 16 * 255 = 4080, well within 16 bits.
      sums[static_cast<std::size_t>(y / kSupersample) * static_cast<std::size_t>(mask.Width) +
           static_cast<std::size_t>(x / kSupersample)] +=
          fine[static_cast<std::size_t>(y) * static_cast<std::size_t>(fine_width) + static_cast<std::size_t>(x)];
    }
  }
  mask.Values.resize(sums.size());
  constexpr int samples = kSupersample * kSupersample;
  // Adding 8 rounds to nearest: a sum of 7 gives 0, 8 gives 1 and 4080 gives 255.
  std::transform(sums.begin(), sums.end(), mask.Values.begin(),
                 [](std::uint16_t sum) { return static_cast<std::uint8_t>((sum + samples / 2) / samples); });
  return mask;
}

// Opacity runs from 0 to 255 and must already include the colour's alpha, which is not read here.
// Adding 127 rounds the division: white over black at 128 gives 128.
std::uint32_t Blend(std::uint32_t below, std::uint32_t color, std::uint32_t opacity) {
  std::uint32_t result = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const std::uint32_t under = (below >> shift) & 0xFFu;
    const std::uint32_t over = (color >> shift) & 0xFFu;
    result |= ((under * (255 - opacity) + over * opacity + 127) / 255) << shift;
  }
  // Alpha moves towards 255 by the opacity: an opaque pixel stays opaque, and a fully transparent
  // one takes the opacity as its alpha.
  const std::uint32_t alpha = below >> 24;
  result |= (alpha + ((255 - alpha) * opacity + 127) / 255) << 24;
  return result;
}

}  // namespace

TextSize MeasureText(const TCaptionFont& font, std::string_view text) {
  FaceCache& cache = Cache();
  const std::lock_guard guard(cache.Lock());
  return SizeOf(LayOut(cache.Face(font), text));
}

void DrawTextAt(Bitmap32& bitmap, std::int32_t x, std::int32_t y, std::string_view text, const TCaptionFont& font,
              std::uint32_t argb) {
  const std::uint32_t alpha = argb >> 24;
  // Returning here avoids the font lookup, so a call that would draw nothing cannot throw a font
  // error.
  if (text.empty() || alpha == 0 || bitmap.Empty()) return;
  // The mask outlives the locked block, so blending runs without holding up other threads that
  // need the face.
  CoverageMask mask;
  {
    FaceCache& cache = Cache();
    const std::lock_guard guard(cache.Lock());
    FT_Face face = cache.Face(font);
    mask = Rasterise(face, LayOut(face, text));
  }
  const std::int64_t origin_x = std::int64_t{x} + mask.Left;
  const std::int64_t origin_y = std::int64_t{y} + mask.Top;
  // Clips in mask coordinates: with origin_x = -5, a mask 20 wide and a bitmap 10 wide, columns 5
  // to 14 are drawn. A mask wholly outside leaves an empty range.
  const std::int64_t from_row = std::max<std::int64_t>(0, -origin_y);
  const std::int64_t to_row = std::min<std::int64_t>(mask.Height, bitmap.Height() - origin_y);
  const std::int64_t from_column = std::max<std::int64_t>(0, -origin_x);
  const std::int64_t to_column = std::min<std::int64_t>(mask.Width, bitmap.Width() - origin_x);
  for (std::int64_t row = from_row; row < to_row; ++row) {
    const auto target = bitmap.Row(static_cast<std::int32_t>(origin_y + row));
    for (std::int64_t column = from_column; column < to_column; ++column) {
      const std::uint32_t coverage = mask.Values[static_cast<std::size_t>(row * mask.Width + column)];
      if (coverage == 0) continue;
      auto& pixel = target[static_cast<std::size_t>(origin_x + column)];
      pixel = Blend(pixel, argb, (coverage * alpha + 127) / 255);
    }
  }
}

}  // namespace kesta
