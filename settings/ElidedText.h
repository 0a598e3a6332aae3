#pragma once

#include <QLabel>
#include <QPushButton>

namespace kesta {

// Text fitted to width by eliding its parts (names or folders inside it, in
// the order they occur) in the middle, so the words around them stay whole:
// the room left by those words is shared out, a short part keeping what it
// needs. When even the words do not fit, the whole text is elided in the
// middle. One line; unchanged when it fits.
QString ElidedParts(const QString& text, const QStringList& parts, const QFontMetrics& metrics, int width);

// A label for texts that hold a part from outside the program (a version or a
// file name from the update server, a reason from the system): each line is
// elided in the middle to the label's width, and the full text is its tooltip
// while it does not fit. Text and tooltip are plain text, never markup. Only the program's own words count towards its size,
// so an outside part of any length never makes its window wider.
class ElidedLabel : public QLabel {
public:
  explicit ElidedLabel(QWidget* parent = nullptr);

  // Shows text, in which outside_part (when not empty) is the part from outside.
  void SetText(const QString& text, const QString& outside_part = {});
  // Whether a line of the text is cut at the present width.
  bool Elided() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void UpdateToolTip();

  QString outside_part_;
};

// A push button whose caption may hold a part from outside, like
// ElidedLabel: it is as wide as its caption needs but never wider than its
// parent, the caption is elided in the middle to the width it has, with the
// full caption as tooltip while cut, and its minimum width is that of the
// caption's own words.
class ElidedButton : public QPushButton {
public:
  explicit ElidedButton(QWidget* parent = nullptr);

  void SetText(const QString& text, const QString& outside_part = {});
  bool Elided() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  // The button's size for a caption of this width.
  QSize SizeForCaptionWidth(int width) const;
  // The width the caption has in the button as it is.
  int CaptionWidth() const;
  void UpdateToolTip();

  QString outside_part_;
};

}  // namespace kesta
