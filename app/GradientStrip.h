#pragma once

#include <QColor>
#include <QWidget>

namespace kesta {

// A strip filled with a vertical gradient from one colour at the top to another at the bottom.
class TGradientStrip : public QWidget {
public:
  TGradientStrip(QColor start, QColor end, QWidget* parent = nullptr);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QColor start_;
  QColor end_;
};

}  // namespace kesta
