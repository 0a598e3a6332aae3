#pragma once

#include <cstdint>

#include <QPushButton>

namespace kesta {

// A button that shows a colour and lets the user pick another one in the
// colour dialog. Colours are Windows colour values (0x00BBGGRR).
class TColorButton : public QPushButton {
  Q_OBJECT
public:
  explicit TColorButton(const QString& name, std::uint32_t color, QWidget* parent = nullptr);

  std::uint32_t SelectedColor() const { return color_; }
  // Emits ColorChange when the colour differs from the current one.
  void SetSelectedColor(std::uint32_t color);

signals:
  void ColorChange();

private:
  void PickColor();
  void ShowSwatch();

  std::uint32_t color_;
};

}  // namespace kesta
