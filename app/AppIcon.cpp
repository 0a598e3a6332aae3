/*
 * Paints the program's icon in code, once for each of five pixel sizes, and gathers the pictures
 * in one QIcon, from which Qt picks the best match for a requested size.
 */
#include "app/AppIcon.h"

#include <QPainter>
#include <QPixmap>

namespace kesta {
namespace {

QPixmap DrawIcon(int side) {
  QPixmap pixmap(side, side);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // All coordinates below are on a 32x32 grid; for a side of 64 each unit covers two pixels.
  painter.scale(side / 32.0, side / 32.0);
  // The film strip with its perforations.
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(40, 40, 48));
  painter.drawRoundedRect(QRectF(2, 4, 28, 24), 3, 3);
  painter.setBrush(QColor(235, 235, 235));
  for (int i = 0; i < 5; ++i) {
    // The last hole (i = 4) runs from 25.3 to 27.9, inside the strip's right edge at 30.
    painter.drawRect(QRectF(4.5 + i * 5.2, 5.5, 2.6, 2.2));
    painter.drawRect(QRectF(4.5 + i * 5.2, 24.3, 2.6, 2.2));
  }
  // Three frames, the middle one picked out.
  painter.setBrush(QColor(110, 150, 200));
  painter.drawRect(QRectF(4, 10, 7, 12));
  painter.drawRect(QRectF(21, 10, 7, 12));
  painter.setBrush(QColor(255, 190, 40));
  painter.drawRect(QRectF(12.5, 9, 7, 14));
  return pixmap;
}

}  // namespace

QIcon KestaIcon() {
  QIcon icon;
  for (int side : {16, 32, 48, 64, 128}) icon.addPixmap(DrawIcon(side));
  return icon;
}

}  // namespace kesta
