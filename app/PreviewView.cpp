/*
 * Keeps the full frame beside its fitted copy, so that a resize refits from the original pixels
 * and painting only has to draw.
 */
#include "app/PreviewView.h"

#include <QPainter>

#include "app/PreviewImage.h"

namespace kesta {
namespace {

// True when Fitted is what FitPreview makes of Frame for a view of Size.
bool FitsView(const QImage& frame, const QImage& fitted, QSize size) {
  // Only sizes are compared, so the caller must pass an image made from this same frame.
  return !fitted.isNull() && fitted.size() == FittedSize(frame.size(), size);
}

}  // namespace

TPreviewView::TPreviewView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPreviewView::SetFrame(const QImage& frame, const QImage& fitted) {
  frame_ = frame;
  // An image fitted for an earlier view size fails the check and is made again here.
  fitted_ = FitsView(frame, fitted, size()) ? fitted : FitPreview(frame, size());
  repaint();
}

void TPreviewView::resizeEvent(QResizeEvent*) {
  if (!frame_.isNull() && !FitsView(frame_, fitted_, size())) fitted_ = FitPreview(frame_, size());
}

void TPreviewView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  if (fitted_.isNull()) return;
  painter.drawImage((width() - fitted_.width()) / 2, (height() - fitted_.height()) / 2, fitted_);
}

}  // namespace kesta
