#include "settings/BalloonHint.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>

namespace kesta {
namespace {

constexpr int kTipHeight = 10;
constexpr int kPadding = 8;
constexpr int kIconSize = 16;
constexpr int kMaxTextWidth = 320;

// Custom and None fall to SP_CustomBase, which HasIcon takes to mean that no icon is drawn.
QStyle::StandardPixmap PixmapOf(TBalloonIcon icon) {
  switch (icon) {
    case TBalloonIcon::Error: return QStyle::SP_MessageBoxCritical;
    case TBalloonIcon::Information: return QStyle::SP_MessageBoxInformation;
    case TBalloonIcon::Question: return QStyle::SP_MessageBoxQuestion;
    case TBalloonIcon::Warning: return QStyle::SP_MessageBoxWarning;
    case TBalloonIcon::Application: return QStyle::SP_DesktopIcon;
    default: return QStyle::SP_CustomBase;
  }
}

bool HasIcon(TBalloonIcon icon) { return PixmapOf(icon) != QStyle::SP_CustomBase; }

}  // namespace

TBalloonHint::TBalloonHint(QWidget* owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
  setObjectName("balloon");
  setAttribute(Qt::WA_ShowWithoutActivating);
  close_timer_.setSingleShot(true);
  connect(&close_timer_, &QTimer::timeout, this, &TBalloonHint::CancelHint);
}

void TBalloonHint::ActivateHint(QWidget* control, const QString& text, TBalloonIcon icon, const QString& title,
                                int timeout_ms) {
  CancelHint();
  control_ = control;
  text_ = text;
  title_ = title.isEmpty() ? DefaultHeader() : title;
  icon_ = icon;
  timeout_ms_ = timeout_ms;
  if (control == nullptr || !control->isVisible()) return;
  Follow(control);
  LayOut();
  show();
  raise();
  if (timeout_ms > 0) close_timer_.start(timeout_ms);
}

void TBalloonHint::CancelHint() {
  close_timer_.stop();
  Follow(nullptr);
  hide();
}

// The control's place on screen changes whenever it or one of its parents
// moves: the window manager places the window after it was shown, a layout
// settles, a page scrolls. Each of them is watched while the bubble shows.
void TBalloonHint::Follow(QWidget* control) {
  for (const QPointer<QWidget>& widget : followed_) {
    if (widget) widget->removeEventFilter(this);
  }
  followed_.clear();
  for (QWidget* widget = control; widget != nullptr; widget = widget->parentWidget()) {
    widget->installEventFilter(this);
    followed_.append(widget);
    if (widget->isWindow()) break;
  }
}

bool TBalloonHint::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (isVisible() && control_ && (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show)) {
    LayOut();
  }
  return QWidget::eventFilter(watched, event);
}

void TBalloonHint::LayOut() {
  QFont title_font = font();
  title_font.setBold(true);
  const QFontMetrics title_metrics(title_font);
  const QFontMetrics text_metrics(font());
  // Only the text wraps at kMaxTextWidth; the tall box leaves its height free, and a long title
  // can make the bubble wider.
  const QRect text_box = text_metrics.boundingRect(QRect(0, 0, kMaxTextWidth, 10000), Qt::TextWordWrap, text_);
  const int icon_space = HasIcon(icon_) ? kIconSize + kPadding / 2 : 0;
  const int width = std::max(icon_space + title_metrics.horizontalAdvance(title_), text_box.width()) + 2 * kPadding;
  const int height = std::max(kIconSize, title_metrics.height()) + kPadding / 2 + text_box.height() + 2 * kPadding;

  const QRect anchor(control_->mapToGlobal(QPoint(0, 0)), control_->size());
  QScreen* screen = control_->screen() ? control_->screen() : QGuiApplication::primaryScreen();
  const QRect area = screen->availableGeometry();
  const int tip = anchor.left() + std::min(anchor.width() / 2, 24);
  // The window starts 20 pixels left of the tip unless the screen's edges move it. A control at
  // 100 with width 200 gives tip 124 and x 104, so tip_x_ is 20; when the right edge pushes x
  // further left, tip_x_ grows to keep pointing at the control, up to its own limit.
  int x = std::clamp(tip - 20, area.left(), std::max(area.left(), area.right() - width));
  points_up_ = anchor.bottom() + kTipHeight + height <= area.bottom();
  // Either way the tip's point meets the control's edge, as the window's extra kTipHeight lies on
  // that side.
  const int y = points_up_ ? anchor.bottom() : anchor.top() - height - kTipHeight;
  tip_x_ = std::clamp(tip - x, kPadding + 4, width - kPadding - 4);
  setGeometry(x, y, width, height + kTipHeight);
  // A mask instead of a translucent window, so the bubble's shape shows also
  // on desktops without a compositor.
  setMask(QRegion(Outline().toFillPolygon().toPolygon()));
}

// The bubble's outline: a rounded box with a tip at the control.
QPainterPath TBalloonHint::Outline() const {
  const int body_top = points_up_ ? kTipHeight : 0;
  const QRectF body(0, body_top, width() - 1.0, height() - kTipHeight - 1.0);
  QPainterPath path;
  path.addRoundedRect(body, 6, 6);
  QPainterPath tip;
  if (points_up_) {
    // The tip's base lies one pixel inside the body so that united() joins the two into one
    // outline.
    tip.moveTo(tip_x_ - 7, body.top() + 1);
    tip.lineTo(tip_x_, 0);
    tip.lineTo(tip_x_ + 7, body.top() + 1);
  } else {
    tip.moveTo(tip_x_ - 7, body.bottom() - 1);
    tip.lineTo(tip_x_, height() - 1.0);
    tip.lineTo(tip_x_ + 7, body.bottom() - 1);
  }
  tip.closeSubpath();
  return path.united(tip);
}

void TBalloonHint::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Fills the whole rectangle, as the mask already cuts the window to the bubble.
  painter.fillRect(rect(), QColor(255, 255, 225));
  painter.setPen(QPen(QColor(118, 118, 118), 2));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(Outline());

  const int body_top = points_up_ ? kTipHeight : 0;
  int x = kPadding;
  const int top = body_top + kPadding;
  if (HasIcon(icon_)) {
    style()->standardIcon(PixmapOf(icon_)).paint(&painter, QRect(x, top, kIconSize, kIconSize));
    x += kIconSize + kPadding / 2;
  }
  QFont title_font = font();
  title_font.setBold(true);
  painter.setPen(Qt::black);
  painter.setFont(title_font);
  const int title_height = std::max(kIconSize, QFontMetrics(title_font).height());
  painter.drawText(QRect(x, top, width() - x - kPadding, title_height), Qt::AlignVCenter | Qt::AlignLeft, title_);
  painter.setFont(font());
  painter.drawText(QRect(kPadding, top + title_height + kPadding / 2, width() - 2 * kPadding, height()),
                   Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text_);
}

void TBalloonHint::mousePressEvent(QMouseEvent*) { CancelHint(); }

}  // namespace kesta
