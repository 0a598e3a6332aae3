/*
 * Fills the whole widget with a vertical gradient that spans its current height, and lets mouse
 * events pass through to the widgets underneath.
 */
#include "app/GradientStrip.h"

#include <QLinearGradient>
#include <QPainter>

namespace kesta {

TGradientStrip::TGradientStrip(QColor start, QColor end, QWidget* parent)
    : QWidget(parent), start_(start), end_(end) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TGradientStrip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QLinearGradient gradient(0, 0, 0, height());
  gradient.setColorAt(0, start_);
  gradient.setColorAt(1, end_);
  painter.fillRect(rect(), gradient);
}

}  // namespace kesta
