/*
 * Keeps the pixel storage in step with the width and height, and hands out rows as views into that
 * storage.
 */
#include "graphics/Bitmap32.h"

#include <algorithm>

#include "core/Error.h"

namespace kesta {

Bitmap32::Bitmap32(std::int32_t width, std::int32_t height, std::uint32_t fill) { SetSize(width, height, fill); }

// The span points into the pixel vector, so a later SetSize can leave it dangling; y is not
// checked.
std::span<std::uint32_t> Bitmap32::Row(std::int32_t y) {
  return {pixels_.data() + Index(0, y), static_cast<std::size_t>(width_)};
}

std::span<const std::uint32_t> Bitmap32::Row(std::int32_t y) const {
  return {pixels_.data() + Index(0, y), static_cast<std::size_t>(width_)};
}

void Bitmap32::SetSize(std::int32_t width, std::int32_t height, std::uint32_t fill) {
  if (width < 0 || height < 0) throw Error("Invalid bitmap size");
  width_ = width;
  height_ = height;
  pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
}

void Bitmap32::Fill(std::uint32_t argb) { std::fill(pixels_.begin(), pixels_.end(), argb); }

}  // namespace kesta
