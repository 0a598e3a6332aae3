#pragma once

#include <cstdint>

#include "graphics/CaptionFont.h"
#include "settings/ElidedText.h"

namespace kesta {

// The watermark sample: the watermark text on a grey ground in the caption
// font. Its font and font colour are the caption font of the whole program.
// A long text is elided in the middle rather than widening the dialog.
class TWatermarkSample : public ElidedLabel {
  Q_OBJECT
public:
  explicit TWatermarkSample(QWidget* parent = nullptr);

  void SetSampleText(const QString& text) { SetText(text, text); }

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
