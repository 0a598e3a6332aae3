/*
 * Writes a window's control properties, placement and focus as text under one settings group and
 * puts them back later. Saving and restoring walk the same property list; each entry is cut at its
 * first dot into a widget's object name and a kind, and the kind picks both the widget class and
 * the text encoding. Reading goes through small parsers that give an empty optional for text they
 * can't use, so that one entry is passed over and the next goes on. Restoring first demands a
 * readable form version, then applies properties, placement and focus in that order.
 */
#include "settings/FormStorage.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabWidget>

#include "core/Convert.h"
#include "core/Error.h"
#include "settings/ColorButton.h"
#include "settings/WatermarkSample.h"
#include "settings/WindowsColor.h"

namespace kesta {
namespace {

const QString kLineBreak = QStringLiteral("\r\n");

// Saving and restoring both build the key here, so they agree: "pages.Tag" is kept as "pages_Tag".
QString ValueName(const QString& property) {
  QString name = property;
  return name.replace(QLatin1Char('.'), QLatin1Char('_'));
}

// A stored value as text, whatever type the storage gives back (an INI line
// with commas reads as a list, a registry value may be a number).
std::optional<QString> ReadText(QSettings& storage, const QString& name) {
  const QVariant value = storage.value(name);
  if (!value.isValid()) return std::nullopt;
  if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(QStringLiteral(", "));
  if (!value.canConvert<QString>()) return std::nullopt;
  return value.toString();
}

std::optional<bool> BooleanFromText(const QString& text) {
  const QString word = text.toUpper();
  if (word == "TRUE" || word == "YES" || word == "Y") return true;
  if (word == "FALSE" || word == "NO" || word == "N") return false;
  return std::nullopt;
}

QString BooleanText(bool value) { return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }

// Turns the converter's Error into an empty result, so a damaged number can be skipped like a
// missing one.
std::optional<std::int32_t> IntegerFromText(const QString& text) {
  try {
    return StrToInt(text.toStdString());
  } catch (const Error&) {
    return std::nullopt;
  }
}

std::optional<std::uint32_t> ColorFromText(const QString& text) {
  if (!text.startsWith(QLatin1Char('$'))) return std::nullopt;
  try {
    // The mask keeps the three colour bytes and drops the top one: 0x010000FF becomes 0x000000FF.
    return ColorValueFromText(text.toStdString()) & 0x00FFFFFF;
  } catch (const Error&) {
    return std::nullopt;
  }
}

// Four integers written as "%d,%d,%d,%d".
std::optional<QList<int>> FourIntegers(const QString& text) {
  const QStringList parts = text.split(QLatin1Char(','));
  // split keeps empty parts, so "1,2,,4" passes this count and its empty part is left to
  // IntegerFromText.
  if (parts.size() != 4) return std::nullopt;
  QList<int> numbers;
  for (const QString& part : parts) {
    const auto number = IntegerFromText(part);
    if (!number) return std::nullopt;
    numbers.append(*number);
  }
  return numbers;
}

// The colour goes first because its text holds no comma while the font's text holds many;
// RestoreFont can then cut at the first comma.
QString FontText(const TWatermarkSample& sample) {
  return WindowsColorText(sample.FontColor()) + QLatin1Char(',') + sample.font().toString();
}

void RestoreFont(TWatermarkSample& sample, const QString& text) {
  const qsizetype comma = text.indexOf(QLatin1Char(','));
  if (comma < 0) return;
  const auto color = ColorFromText(text.left(comma));
  QFont font;
  // Colour and font are both checked before either is applied, so a half-readable value leaves the
  // sample as it was.
  if (!color || !font.fromString(text.mid(comma + 1)) || font.family().isEmpty()) return;
  sample.setFont(font);
  sample.SetFontColor(*color);
}

}  // namespace

std::unique_ptr<QSettings> OpenAppStorage() { return std::make_unique<QSettings>("Orlanfield", "Kesta"); }

// Keeps a reference to the form, which must therefore outlive this object.
TFormStorage::TFormStorage(QWidget& form, QString group, QStringList properties)
    : form_(form), group_(std::move(group)), properties_(std::move(properties)) {}

bool TFormStorage::Restore() {
  const auto storage = OpenAppStorage();
  storage->beginGroup(group_);
  const auto version = IntegerFromText(ReadText(*storage, "FormVersion").value_or(QString()));
  // Nothing has been applied yet, so the form keeps its present state. A version above
  // kFormVersion is accepted.
  if (!version || *version < kFormVersion) return false;
  // List order matters: a change handler set off by one entry sees the earlier entries restored
  // and the later ones not yet.
  for (const QString& property : properties_) RestoreProperty(*storage, property);
  RestorePlacement(*storage);
  if (const auto active = ReadText(*storage, "ActiveControl")) {
    if (auto* control = form_.findChild<QWidget*>(*active); control != nullptr && !active->isEmpty()) {
      control->setFocus();
    }
  }
  return true;
}

void TFormStorage::Save() const {
  const auto storage = OpenAppStorage();
  storage->beginGroup(group_);
  for (const QString& property : properties_) SaveProperty(*storage, property);
  SavePlacement(*storage);
  // A window's focusWidget remembers its child even while the window is inactive, so the name can
  // still be saved then.
  const QWidget* focus = form_.focusWidget();
  storage->setValue("ActiveControl", focus != nullptr ? focus->objectName() : QString());
  storage->setValue("FormVersion", QString::number(kFormVersion));
  storage->endGroup();
  storage->sync();
}

// The kind must fit the widget's class, for example "Lines" needs a QPlainTextEdit, as the casts
// below are used directly. A missing value or widget ends the call with nothing changed.
void TFormStorage::RestoreProperty(QSettings& storage, const QString& property) {
  const auto text = ReadText(storage, ValueName(property));
  if (!text) return;
  const QString component = property.section(QLatin1Char('.'), 0, 0);
  const QString kind = property.section(QLatin1Char('.'), 1);
  QWidget* control = form_.findChild<QWidget*>(component);
  if (control == nullptr) return;

  if (kind == "Checked") {
    if (const auto checked = BooleanFromText(*text)) qobject_cast<QAbstractButton*>(control)->setChecked(*checked);
  } else if (kind == "Visible") {
    if (const auto visible = BooleanFromText(*text)) control->setVisible(*visible);
  } else if (kind == "Text") {
    if (auto* list = qobject_cast<QComboBox*>(control)) {
      // MatchFixedString ignores case, so a stored "custom" selects the item "Custom".
      list->setCurrentIndex(list->findText(*text, Qt::MatchFixedString));
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
      edit->setText(*text);
    }
  } else if (kind == "Lines") {
    QString lines = *text;
    qobject_cast<QPlainTextEdit*>(control)->setPlainText(lines.replace(kLineBreak, QStringLiteral("\n")));
  } else if (kind == "SelectedColor") {
    if (const auto color = ColorFromText(*text)) qobject_cast<TColorButton*>(control)->SetSelectedColor(*color);
  } else if (kind == "Font") {
    RestoreFont(*qobject_cast<TWatermarkSample*>(control), *text);
  } else if (kind == "ActivePage") {
    auto* pages = qobject_cast<QTabWidget*>(control);
    // findChild also reaches widgets nested inside a page; indexOf makes sure that the one found
    // is itself a page.
    if (auto* page = pages->findChild<QWidget*>(*text); page != nullptr && pages->indexOf(page) >= 0) {
      pages->setCurrentWidget(page);
    }
  } else if (kind == "Tag") {
    if (const auto tag = IntegerFromText(*text)) control->setProperty("Tag", *tag);
  }
}

void TFormStorage::SaveProperty(QSettings& storage, const QString& property) const {
  const QString component = property.section(QLatin1Char('.'), 0, 0);
  const QString kind = property.section(QLatin1Char('.'), 1);
  const QWidget* control = form_.findChild<QWidget*>(component);
  if (control == nullptr) return;

  QString text;
  if (kind == "Checked") {
    text = BooleanText(qobject_cast<const QAbstractButton*>(control)->isChecked());
  } else if (kind == "Visible") {
    // isVisible would be false for each control while the window is closed or its tab is not in
    // front; isHidden tells only whether the control itself is hidden.
    text = BooleanText(!control->isHidden());
  } else if (kind == "Text") {
    if (const auto* list = qobject_cast<const QComboBox*>(control)) {
      text = list->currentText();
    } else {
      text = qobject_cast<const QLineEdit*>(control)->text();
    }
  } else if (kind == "Lines") {
    text = qobject_cast<const QPlainTextEdit*>(control)->toPlainText().replace(QStringLiteral("\n"), kLineBreak);
  } else if (kind == "SelectedColor") {
    text = WindowsColorText(qobject_cast<const TColorButton*>(control)->SelectedColor());
  } else if (kind == "Font") {
    text = FontText(*qobject_cast<const TWatermarkSample*>(control));
  } else if (kind == "ActivePage") {
    const QWidget* page = qobject_cast<const QTabWidget*>(control)->currentWidget();
    text = page != nullptr ? page->objectName() : QString();
  } else if (kind == "Tag") {
    // A widget without a "Tag" property gives an invalid variant, which toInt turns into 0.
    text = QString::number(control->property("Tag").toInt());
  }
  storage.setValue(ValueName(property), text);
}

// Fits the size first, then the position, which depends on the fitted size. With a free area of
// 1920 x 1080 at 0,0, a stored "3000,100,3500,700" gives width 500 and height 600, and left is
// pulled back from 3000 to 1420.
void TFormStorage::RestorePlacement(QSettings& storage) {
  const auto rect = FourIntegers(ReadText(storage, "NormPos").value_or(QString()));
  if (!rect) return;
  const QRect area = (form_.screen() ? form_.screen() : QGuiApplication::primaryScreen())->availableGeometry();
  // std::clamp needs its upper bound to be no less than the lower; std::max ensures that when the
  // form's minimum width exceeds the screen's. The minimum then wins.
  const int width = std::clamp((*rect)[2] - (*rect)[0], form_.minimumWidth(), std::max(form_.minimumWidth(), area.width()));
  const int height =
      std::clamp((*rect)[3] - (*rect)[1], form_.minimumHeight(), std::max(form_.minimumHeight(), area.height()));
  // A position off the screen (another monitor set-up, a damaged value) is pulled back onto it.
  const int left = std::clamp((*rect)[0], area.left(), std::max(area.left(), area.right() + 1 - width));
  // QRect::bottom() is top + height - 1, hence the + 1 to get the exclusive edge.
  const int top = std::clamp((*rect)[1], area.top(), std::max(area.top(), area.bottom() + 1 - height));
  form_.setGeometry(left, top, width, height);
  placement_restored_ = true;
}

void TFormStorage::SavePlacement(QSettings& storage) const {
  // A maximized or minimized window would store that state's rectangle, so its normal one is
  // taken. geometry() leaves out the frame, as setGeometry does on restoring, so the window
  // doesn't drift by the frame's size.
  const QRect normal = form_.isMaximized() || form_.isMinimized() ? form_.normalGeometry() : form_.geometry();
  storage.setValue("Flags", QStringLiteral("0"));
  storage.setValue("PixelsPerInch", QString::number(form_.logicalDpiY()));
  storage.setValue("MinMaxPos", QStringLiteral("-1,-1,-1,-1"));
  // Adding the width gives the exclusive edge that RestorePlacement subtracts from: left 100 and
  // width 500 store 600, and 600 - 100 is 500 again. QRect::right() would give 599 and lose a
  // pixel each time.
  storage.setValue("NormPos", QStringLiteral("%1,%2,%3,%4")
                                  .arg(normal.left())
                                  .arg(normal.top())
                                  .arg(normal.left() + normal.width())
                                  .arg(normal.top() + normal.height()));
}

}  // namespace kesta
