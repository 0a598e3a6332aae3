#include "settings/ElidedText.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextDocument>

#include <algorithm>

namespace kesta {
namespace {

const QString kEllipsis = QStringLiteral("\u2026");

// Every line of text elided in the middle to width.
QString ElideLines(const QString& text, const QFontMetrics& metrics, int width) {
  QStringList lines = text.split(QLatin1Char('\n'));
  for (QString& line : lines) {
    line = metrics.elidedText(line, Qt::ElideMiddle, std::max(width, 0));
  }
  return lines.join(QLatin1Char('\n'));
}

int WidestLine(const QString& text, const QFontMetrics& metrics) {
  int widest = 0;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    widest = std::max(widest, metrics.horizontalAdvance(line));
  }
  return widest;
}

// The text with its outside part shortened to "…": what must show whole.
QString OwnWords(QString text, const QString& outside_part) {
  // An empty search string would match between all characters, hence the check; every occurrence
  // of the part is shortened.
  return outside_part.isEmpty() ? text : text.replace(outside_part, kEllipsis);
}

// A tooltip that shows text as it is. Qt reads a tooltip as markup when it
// looks like some (Qt::mightBeRichText): such a text is escaped, its blanks
// and line breaks kept; any other already shows as plain text.
QString PlainToolTip(const QString& text) {
  if (!Qt::mightBeRichText(text)) return text;
  return QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

}  // namespace

QString ElidedParts(const QString& text, const QStringList& parts, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(text) <= width) return text;
  // The text cut into words and parts: pieces at odd places are the parts found.
  QStringList pieces;
  qsizetype from = 0;
  for (const QString& part : parts) {
    const qsizetype at = part.isEmpty() ? -1 : text.indexOf(part, from);
    if (at < 0) continue;
    pieces << text.mid(from, at - from) << part;
    from = at + part.size();
  }
  pieces << text.mid(from);
  int words = 0;
  for (qsizetype i = 0; i < pieces.size(); i += 2) words += metrics.horizontalAdvance(pieces[i]);
  int room = width - words;
  const qsizetype found = pieces.size() / 2;
  // Room for the ellipsis and a few letters at each end of every part.
  if (found > 0 && room >= found * metrics.horizontalAdvance(kEllipsis + QStringLiteral("abcdef"))) {
    // The narrowest parts first: what one does not need goes to the wider ones.
    std::vector<qsizetype> order;
    for (qsizetype i = 1; i < pieces.size(); i += 2) order.push_back(i);
    std::ranges::sort(order, {}, [&](qsizetype i) { return metrics.horizontalAdvance(pieces[i]); });
    qsizetype left = found;
    for (const qsizetype i : order) {
      const int share = room / static_cast<int>(left--);
      pieces[i] = metrics.elidedText(pieces[i], Qt::ElideMiddle, share);
      room -= metrics.horizontalAdvance(pieces[i]);
    }
    return pieces.join(QString());
  }
  return metrics.elidedText(text, Qt::ElideMiddle, std::max(width, 0));
}

// Plain text, so markup in an outside part is shown as it is written.
ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

void ElidedLabel::SetText(const QString& text, const QString& outside_part) {
  outside_part_ = outside_part;
  setText(text);
  // The size hints depend on outside_part_, which the base class does not know, so the layout is
  // told to ask again.
  updateGeometry();
  UpdateToolTip();
}

bool ElidedLabel::Elided() const { return ElideLines(text(), fontMetrics(), contentsRect().width()) != text(); }

QSize ElidedLabel::sizeHint() const { return minimumSizeHint(); }

QSize ElidedLabel::minimumSizeHint() const {
  // The height of all lines; the width of the own words only.
  const QSize full = QLabel::minimumSizeHint();
  // What QLabel adds around its text. With a full width of 310, a widest line of 300 and own words
  // of 120, frame is 10 and the minimum width 130.
  const int frame = full.width() - WidestLine(text(), fontMetrics());
  return {std::min(full.width(), WidestLine(OwnWords(text(), outside_part_), fontMetrics()) + frame), full.height()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  style()->drawItemText(&painter, contentsRect(), alignment(), palette(), isEnabled(),
                        ElideLines(text(), fontMetrics(), contentsRect().width()), foregroundRole());
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  UpdateToolTip();
}

void ElidedLabel::UpdateToolTip() { setToolTip(Elided() ? PlainToolTip(text()) : QString()); }

ElidedButton::ElidedButton(QWidget* parent) : QPushButton(parent) {
  // May shrink below its size hint, down to its minimum.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // The parent's width caps the button's: it is watched for changes.
  if (parent != nullptr) {
    parent->installEventFilter(this);
  }
}

void ElidedButton::SetText(const QString& text, const QString& outside_part) {
  outside_part_ = outside_part;
  setText(text);
  updateGeometry();
  UpdateToolTip();
}

bool ElidedButton::Elided() const { return ElideLines(text(), fontMetrics(), CaptionWidth()) != text(); }

QSize ElidedButton::SizeForCaptionWidth(int width) const {
  QStyleOptionButton option;
  initStyleOption(&option);
  const QSize caption(width, fontMetrics().height());
  return style()->sizeFromContents(QStyle::CT_PushButton, &option, caption, this);
}

int ElidedButton::CaptionWidth() const {
  // What the style adds around a caption, measured on a wide one (styles have a minimum button width).
  constexpr int kWide = 1000;
  // If the style makes a 1000 pixel caption 1024 wide, a button of 200 has 176 left for its
  // caption.
  return width() - (SizeForCaptionWidth(kWide).width() - kWide);
}

QSize ElidedButton::sizeHint() const {
  QSize hint = QPushButton::sizeHint();
  if (parentWidget() != nullptr) {
    hint.setWidth(std::min(hint.width(), parentWidget()->contentsRect().width()));
  }
  // The minimum wins over a narrower parent.
  return hint.expandedTo(minimumSizeHint());
}

QSize ElidedButton::minimumSizeHint() const {
  const QSize full = QPushButton::sizeHint();
  const QSize own = SizeForCaptionWidth(WidestLine(OwnWords(text(), outside_part_), fontMetrics()));
  return {std::min(full.width(), own.width()), full.height()};
}

bool ElidedButton::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    // sizeHint reads the parent's width, so a new width makes the old hint stale. The event itself
    // still goes on to the parent.
    updateGeometry();
  }
  return QPushButton::eventFilter(watched, event);
}

void ElidedButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  option.text = ElideLines(text(), fontMetrics(), CaptionWidth());
  painter.drawControl(QStyle::CE_PushButton, option);
}

void ElidedButton::resizeEvent(QResizeEvent* event) {
  QPushButton::resizeEvent(event);
  UpdateToolTip();
}

void ElidedButton::UpdateToolTip() { setToolTip(Elided() ? PlainToolTip(text()) : QString()); }

}  // namespace kesta
