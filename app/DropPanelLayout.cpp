#include "app/DropPanelLayout.h"

#include <algorithm>

namespace kesta {
namespace {

constexpr int kLogoSize = 256;
// The designed sizes of the label, the gauge and the detail text; they grow
// with their text and shrink to the panel.
constexpr int kMessageWidth = 329;
constexpr int kGaugeWidth = 257;
constexpr int kDetailWidth = 433;
// The big label's top lies this far down the logo: below it the picture is blank.
constexpr int kCaptionTop = kLogoSize - 55;
constexpr int kMinimumLogoSize = 96;
constexpr int kMinimumPanelWidth = 300;
constexpr int kMargin = 8;
constexpr int kGaugeGap = 4;
constexpr int kDetailGap = 3;

int TextRoom(const DropPanelContent& content) { return std::max(0, content.Panel.width() - 2 * kMargin); }

int MessageWidth(const DropPanelContent& content) {
  return std::min(TextRoom(content), std::max(kMessageWidth, content.MessageWidth));
}

int DetailWidth(const DropPanelContent& content) {
  return std::min(TextRoom(content), std::max(kDetailWidth, MessageWidth(content)));
}

// The height of the label, the gauge and the detail text, stacked.
int TextsHeight(const DropPanelContent& content) {
  const int gauge = content.GaugeHeight > 0 ? kGaugeGap + content.GaugeHeight : 0;
  return content.MessageHeight + gauge + kDetailGap + content.DetailHeight(DetailWidth(content));
}

}  // namespace

DropPanelGeometry LayOutDropPanel(const DropPanelContent& content) {
  const int w = content.Panel.width();
  const int h = content.Panel.height();
  const int texts = TextsHeight(content);
  const int logo = std::clamp((h - 2 * kMargin - texts) * kLogoSize / kCaptionTop, kMinimumLogoSize, kLogoSize);
  const int caption_top = logo * kCaptionTop / kLogoSize;
  // Centred, unless that would push the texts below the panel's foot.
  const int logo_top = std::max(0, std::min(h / 2 - logo / 2, h - kMargin - texts - caption_top));

  DropPanelGeometry geometry;
  geometry.Logo = QRect(w / 2 - logo / 2, logo_top, logo, logo);
  const int message_width = MessageWidth(content);
  geometry.Message = QRect(w / 2 - message_width / 2, logo_top + caption_top, message_width, content.MessageHeight);
  const int gauge_width = std::min(TextRoom(content), kGaugeWidth);
  geometry.Gauge = QRect(w / 2 - gauge_width / 2, geometry.Message.bottom() + 1 + kGaugeGap, gauge_width,
                         std::max(content.GaugeHeight, 0));
  const QRect& anchor = content.GaugeHeight > 0 ? geometry.Gauge : geometry.Message;
  const int detail_width = DetailWidth(content);
  geometry.Detail = QRect(w / 2 - detail_width / 2, anchor.bottom() + 1 + kDetailGap, detail_width,
                          content.DetailHeight(detail_width));
  const int logo_bottom = logo_top + logo;
  geometry.Gradient = QRect(0, logo_bottom, w, std::max(0, h - logo_bottom));
  geometry.Preview = QRect(5, 5, std::max(0, w - 10), std::max(0, geometry.Message.top() - 10));
  return geometry;
}

QSize MinimumDropPanelSize(const DropPanelContent& content) {
  DropPanelContent smallest = content;
  const int width = std::max(kMinimumPanelWidth, content.MessageWidth + 2 * kMargin);
  smallest.Panel = QSize(width, 0);
  const int height = 2 * kMargin + kMinimumLogoSize * kCaptionTop / kLogoSize + TextsHeight(smallest);
  return {width, height};
}

}  // namespace kesta
