/*
 * Keeps a colour value and its picture in step: the dialog's choice goes through SetSelectedColor,
 * which redraws the swatch and then emits the change.
 */
#include "settings/ColorButton.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

#include "settings/WindowsColor.h"

namespace kesta {

TColorButton::TColorButton(const QString& name, std::uint32_t color, QWidget* parent)
    : QPushButton(parent), color_(color) {
  setObjectName(name);
  ShowSwatch();
  connect(this, &QPushButton::clicked, this, &TColorButton::PickColor);
}

void TColorButton::SetSelectedColor(std::uint32_t color) {
  // The top byte is no part of the colour, so it is dropped before the comparison.
  color &= 0x00FFFFFF;
  if (color == color_) return;
  color_ = color;
  ShowSwatch();
  emit ColorChange();
}

void TColorButton::PickColor() {
  const QColor picked = QColorDialog::getColor(ColorFromWindows(color_), this);
  // A cancelled dialog returns an invalid colour, which leaves the current one.
  if (picked.isValid()) SetSelectedColor(WindowsFromColor(picked));
}

void TColorButton::ShowSwatch() {
  const int side = fontMetrics().height();
  QPixmap swatch(side * 3, side);
  swatch.fill(ColorFromWindows(color_));
  QPainter painter(&swatch);
  painter.setPen(Qt::darkGray);
  painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
  painter.end();
  setIcon(QIcon(swatch));
  setIconSize(swatch.size());
  setToolTip(WindowsColorText(color_));
}

}  // namespace kesta
