#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kesta {

// A 32-bit picture: Width x Height pixels, one 0xAARRGGBB word each, rows top to bottom.
class Bitmap32 {
public:
  Bitmap32() = default;
  Bitmap32(std::int32_t width, std::int32_t height, std::uint32_t fill = 0xFF000000u);

  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }

  std::span<std::uint32_t> Row(std::int32_t y);
  std::span<const std::uint32_t> Row(std::int32_t y) const;
  std::uint32_t Pixel(std::int32_t x, std::int32_t y) const { return pixels_[Index(x, y)]; }
  void SetPixel(std::int32_t x, std::int32_t y, std::uint32_t argb) { pixels_[Index(x, y)] = argb; }

  std::uint32_t* Data() { return pixels_.data(); }
  const std::uint32_t* Data() const { return pixels_.data(); }

  // Changes the size; the content is undefined afterwards (filled with Fill).
  void SetSize(std::int32_t width, std::int32_t height, std::uint32_t fill = 0xFF000000u);
  void Fill(std::uint32_t argb);

  bool operator==(const Bitmap32&) const = default;

private:
  std::size_t Index(std::int32_t x, std::int32_t y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
  }

  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::vector<std::uint32_t> pixels_;
};

}  // namespace kesta
