/*
 * Keeps the caption style in the label itself: the constructor writes the first-run font and
 * colour into it, SetFontColor changes the colour, and CaptionFont reads both back. A later
 * setFont therefore shows up in CaptionFont without further bookkeeping.
 */
#include "settings/WatermarkSample.h"

#include <QMouseEvent>

#include "core/Rounding.h"
#include "settings/WindowsColor.h"

namespace kesta {

TWatermarkSample::TWatermarkSample(QWidget* parent) : ElidedLabel(parent) {
  setObjectName("lblWatermarkSample");
  setCursor(Qt::PointingHandCursor);
  setAlignment(Qt::AlignCenter);
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, ColorFromWindows(0x646464));
  setPalette(colours);
  const TCaptionFont first_run = FirstRunCaptionFont();
  QFont caption(QString::fromStdString(first_run.Family));
  caption.setPixelSize(static_cast<int>(Round(first_run.Size * 96.0 / 72.0)));  // 10 points: 13 pixels
  caption.setBold(first_run.Bold);
  caption.setItalic(first_run.Italic);
  setFont(caption);
  SetFontColor(first_run.Color);
}

void TWatermarkSample::SetFontColor(std::uint32_t color) {
  // The top byte is dropped, so 0xFF0000FF is kept as 0x000000FF.
  font_color_ = color & 0x00FFFFFF;
  QPalette colours = palette();
  colours.setColor(QPalette::WindowText, ColorFromWindows(font_color_));
  setPalette(colours);
}

TCaptionFont TWatermarkSample::CaptionFont() const {
  const QFont& f = font();
  TCaptionFont caption;
  caption.Family = f.family().toStdString();
  // A font set in points has a pixelSize of -1 and takes the second branch; 13 pixels give 9.75,
  // which rounds back to 10 points.
  const double points = f.pixelSize() > 0 ? f.pixelSize() * 72.0 / 96.0 : f.pointSizeF();
  caption.Size = static_cast<std::int32_t>(Round(points));
  caption.Bold = f.bold();
  caption.Italic = f.italic();
  caption.Color = font_color_;
  return caption;
}

void TWatermarkSample::mouseReleaseEvent(QMouseEvent* event) {
  // Letting go outside the label does not count as a click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit Clicked();
  ElidedLabel::mouseReleaseEvent(event);
}

}  // namespace kesta
