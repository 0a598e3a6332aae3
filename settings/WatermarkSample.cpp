#include "settings/WatermarkSample.h"

#include <QMouseEvent>

#include "core/Rounding.h"
#include "settings/WindowsColor.h"

namespace kesta {

TWatermarkSample::TWatermarkSample(QWidget* parent) : QLabel(parent) {
  setObjectName("lblWatermarkSample");
  setCursor(Qt::PointingHandCursor);
  setAlignment(Qt::AlignCenter);
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, ColorFromWindows(0x646464));
  setPalette(colours);
  QFont caption("Trebuchet MS");
  caption.setPixelSize(13);
  caption.setBold(true);
  setFont(caption);
  SetFontColor(0x00FFFFFF);
}

void TWatermarkSample::SetFontColor(std::uint32_t color) {
  font_color_ = color & 0x00FFFFFF;
  QPalette colours = palette();
  colours.setColor(QPalette::WindowText, ColorFromWindows(font_color_));
  setPalette(colours);
}

TCaptionFont TWatermarkSample::CaptionFont() const {
  const QFont& f = font();
  TCaptionFont caption;
  caption.Family = f.family().toStdString();
  const double points = f.pixelSize() > 0 ? f.pixelSize() * 72.0 / 96.0 : f.pointSizeF();
  caption.Size = static_cast<std::int32_t>(Round(points));
  caption.Bold = f.bold();
  caption.Italic = f.italic();
  caption.Color = font_color_;
  return caption;
}

void TWatermarkSample::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit Clicked();
  QLabel::mouseReleaseEvent(event);
}

}  // namespace kesta
