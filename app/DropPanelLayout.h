#pragma once

#include <QRect>
#include <QSize>
#include <functional>

namespace kesta {

// What the drop panel holds, in device-independent pixels.
struct DropPanelContent {
  QSize Panel;
  int MessageWidth = 0;   // the big label's text, whole
  int MessageHeight = 0;  // one line of the big label
  int GaugeHeight = 0;    // 0 while the gauge is hidden
  // The detail text's height when wrapped to a width.
  std::function<int(int width)> DetailHeight;
};

// Where the drop panel's children go. The logo stands centred, the big label
// over the free band at the foot of its picture, the gauge and the detail text
// below. When the panel is too low for the texts under a full-size logo, the
// logo moves up and then shrinks, so the texts stay whole.
struct DropPanelGeometry {
  QRect Logo;
  QRect Message;  // narrower than its text when the text must be elided
  QRect Gauge;
  QRect Detail;
  QRect Gradient;
  QRect Preview;
};

DropPanelGeometry LayOutDropPanel(const DropPanelContent& content);

// The smallest panel that shows the content whole with the smallest logo:
// as wide as the big label's text needs (and never below a floor), as high as
// the texts wrapped to that width. Content.Panel is not read.
QSize MinimumDropPanelSize(const DropPanelContent& content);

}  // namespace kesta
