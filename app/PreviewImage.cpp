/*
 * Turns frames into images that fit a view. FittedSize picks the size and the Bitmap32 overload of
 * FitPreview resamples to it; the QImage overload copies its pixels into a Bitmap32 and then takes
 * the same path.
 */
#include "app/PreviewImage.h"

#include <algorithm>
#include <cstring>

#include "graphics/Kernels.h"
#include "graphics/Resampler.h"

namespace kesta {

QImage ToImage(const Bitmap32& bitmap) {
  QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB32);
  for (std::int32_t y = 0; y < bitmap.Height(); ++y) {
    const auto row = bitmap.Row(y);
    auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
    // Sets the top byte, so 0x00123456 becomes 0xFF123456.
    for (std::int32_t x = 0; x < bitmap.Width(); ++x) line[x] = row[x] | 0xFF000000u;
  }
  return image;
}

QSize FittedSize(QSize frame, QSize view) {
  if (view.width() <= 0 || view.height() <= 0 || (frame.width() <= view.width() && frame.height() <= view.height())) {
    return frame;
  }
  // The smaller ratio makes both sides fit: 1600x800 in a 400x400 view gives 0.25 and so 400x200.
  // A very flat frame keeps at least one pixel: at scale 0.1 a height of 2 truncates to 0 and
  // becomes 1.
  const double scale = std::min(static_cast<double>(view.width()) / frame.width(),
                                static_cast<double>(view.height()) / frame.height());
  return QSize(std::max(1, static_cast<int>(frame.width() * scale)), std::max(1, static_cast<int>(frame.height() * scale)));
}

QImage FitPreview(const Bitmap32& frame, QSize size) {
  if (frame.Empty()) return {};
  const QSize fitted = FittedSize(QSize(frame.Width(), frame.Height()), size);
  if (fitted == QSize(frame.Width(), frame.Height())) return ToImage(frame);
  Bitmap32 shrunk(fitted.width(), fitted.height());
  Resample(frame, shrunk, TBoxKernel());
  return ToImage(shrunk);
}

QImage FitPreview(const QImage& frame, QSize size) {
  if (frame.isNull()) return {};
  const QImage source = frame.convertToFormat(QImage::Format_RGB32);
  Bitmap32 bitmap(source.width(), source.height());
  for (int y = 0; y < source.height(); ++y) {
    std::memcpy(bitmap.Row(y).data(), source.constScanLine(y), static_cast<std::size_t>(source.width()) * 4);
  }
  return FitPreview(bitmap, size);
}

}  // namespace kesta
