#include "render/CollagePage.h"

#include "core/Error.h"
#include "core/Format.h"
#include "graphics/BitmapOps.h"

namespace kesta {
namespace {

// The largest page the image encoders can hold in each direction.
constexpr std::int64_t kMaxPageSide = 65535;
// Pages beyond a gigabyte of pixels are refused rather than risking the memory.
constexpr std::int64_t kMaxPagePixels = std::int64_t{1} << 28;

}  // namespace

void CollagePage::Allocate(const CollageGeometry& geometry, std::uint32_t back_color) {
  const std::int64_t width = geometry.PageWidth;
  const std::int64_t height = geometry.PageHeight;
  if (width > kMaxPageSide || height > kMaxPageSide || width * height > kMaxPagePixels) {
    throw Error(FormatText("Collage page too large: %d x %d pixels", {width, height}));
  }
  geometry_ = geometry;
  back_color_ = back_color;
  picture_.SetSize(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), OpaqueColor(back_color_));
  pending_ = false;
}

void CollagePage::Place(std::int32_t k, const Bitmap32& thumbnail) {
  const CellOrigin cell = geometry_.Cell(k);
  DrawOpaque(picture_, static_cast<std::int32_t>(cell.Left), static_cast<std::int32_t>(cell.Top), thumbnail);
  pending_ = true;
}

void CollagePage::Clear() {
  picture_.Fill(OpaqueColor(back_color_));
  pending_ = false;
}

}  // namespace kesta
