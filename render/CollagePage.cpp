#include "render/CollagePage.h"

#include <algorithm>

#include "core/Error.h"
#include "core/Format.h"
#include "core/Rounding.h"
#include "graphics/BitmapOps.h"
#include "graphics/Caption.h"
#include "graphics/CaptionLayout.h"

namespace kesta {
namespace {

// The largest page the image encoders can hold in each direction.
constexpr std::int64_t kMaxPageSide = 65535;
// Pages beyond a gigabyte of pixels are refused rather than risking the memory.
constexpr std::int64_t kMaxPagePixels = std::int64_t{1} << 28;
// Up to this width the caption font's own size reads well at full size.
constexpr double kReadableWidth = 1280;

}  // namespace

TCaptionFont PageFont(const TCaptionFont& font, std::int64_t page_width) {
  TCaptionFont sized = font;
  const double scale = std::max(1.0, static_cast<double>(page_width) / kReadableWidth);
  sized.Size = static_cast<std::int32_t>(Round(font.Size * scale));
  return sized;
}

void CollagePage::Allocate(const CollageGeometry& geometry, std::uint32_t back_color,
                           const std::optional<TCaptionFont>& label_font) {
  CollageGeometry sized = geometry;
  label_font_.reset();
  if (label_font) {
    label_font_ = PageFont(*label_font, geometry.PageWidth);
    // A line of text and a quarter of a line of room above it.
    const std::int32_t line = std::max(1, MeasureText(*label_font_, "0:").Height);
    sized = geometry.WithLabels(line + line / 4);
  }
  const std::int64_t width = sized.PageWidth;
  const std::int64_t height = sized.PageHeight;
  if (width > kMaxPageSide || height > kMaxPageSide || width * height > kMaxPagePixels) {
    throw Error(FormatText("Collage page too large: %d x %d pixels", {width, height}));
  }
  geometry_ = sized;
  back_color_ = back_color;
  picture_.SetSize(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), OpaqueColor(back_color_));
  pending_ = false;
}

void CollagePage::Place(std::int32_t k, const Bitmap32& thumbnail, std::string_view label) {
  const CellOrigin cell = geometry_.Cell(k);
  const auto left = static_cast<std::int32_t>(cell.Left);
  const auto top = static_cast<std::int32_t>(cell.Top);
  DrawOpaque(picture_, left, top, thumbnail);
  if (label_font_ && !label.empty()) {
    const TextSize size = MeasureText(*label_font_, label);
    const std::int32_t line_top = top + geometry_.ThumbHeight + (geometry_.LabelHeight - size.Height);
    DrawTextAt(picture_, left + (geometry_.ThumbWidth - size.Width) / 2, line_top, label, *label_font_,
               ChooseOutlineColor(back_color_));
  }
  pending_ = true;
}

void CollagePage::Clear() {
  picture_.Fill(OpaqueColor(back_color_));
  pending_ = false;
}

}  // namespace kesta
