#pragma once

#include <QImage>
#include <QSize>

#include "graphics/Bitmap32.h"

namespace kesta {

// An opaque copy of a 32-bit frame.
QImage ToImage(const Bitmap32& bitmap);

// The size a frame of Frame pixels is shown at in a view of View pixels.
QSize FittedSize(QSize frame, QSize view);

// The frame as the preview shows it in a view of Size: shrunk with the box
// kernel, keeping its aspect, when it is larger than the view; as it is otherwise.
QImage FitPreview(const Bitmap32& frame, QSize size);
QImage FitPreview(const QImage& frame, QSize size);

}  // namespace kesta
