#pragma once

#include <cstdint>

#include <QLabel>

#include "graphics/CaptionFont.h"

namespace kesta {

// The watermark sample: the watermark text on a grey ground in the caption
// font. Its font and font colour are the caption font of the whole program.
class TWatermarkSample : public QLabel {
  Q_OBJECT
public:
  explicit TWatermarkSample(QWidget* parent = nullptr);

  std::uint32_t FontColor() const { return font_color_; }
  void SetFontColor(std::uint32_t color);

  // Face, size (points at 96 dots per inch), style and colour for the indexing driver.
  TCaptionFont CaptionFont() const;

signals:
  void Clicked();

protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  std::uint32_t font_color_ = 0x00FFFFFF;
};

}  // namespace kesta
