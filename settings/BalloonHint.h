#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace kesta {

// Icon kinds of a balloon hint, numbered as the dialog's hint calls count them.
enum class TBalloonIcon { Custom = 0, None = 1, Application = 2, Error = 3, Information = 4, Question = 5, Warning = 6 };

// A bubble that points at a control and shows a title, an icon and a text,
// and closes by itself after a time. One instance serves every hint of a window.
class TBalloonHint : public QWidget {
  Q_OBJECT
public:
  explicit TBalloonHint(QWidget* owner);

  // Shows the hint below (or above, near the screen's bottom) the control,
  // and keeps it there while the control or its window moves.
  // A control that is not visible on screen gets no bubble, but the hint is
  // still remembered as the last one asked for.
  void ActivateHint(QWidget* control, const QString& text, TBalloonIcon icon, const QString& title, int timeout_ms);
  void CancelHint();
  // True while the bubble is on screen.
  bool Active() const { return isVisible(); }

  QWidget* Control() const { return control_; }
  const QString& Text() const { return text_; }
  const QString& Title() const { return title_; }
  TBalloonIcon Icon() const { return icon_; }
  int Timeout() const { return timeout_ms_; }
  QString DefaultHeader() const { return QStringLiteral("Hint"); }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  void LayOut();
  // Watches control and its parents up to its window for moves; nullptr: none.
  void Follow(QWidget* control);
  QPainterPath Outline() const;

  QPointer<QWidget> control_;
  QList<QPointer<QWidget>> followed_;
  QString text_;
  QString title_;
  TBalloonIcon icon_ = TBalloonIcon::None;
  int timeout_ms_ = 0;
  bool points_up_ = true;  // the tip is on the upper edge, the bubble below the control
  int tip_x_ = 0;
  QTimer close_timer_;
};

}  // namespace kesta
