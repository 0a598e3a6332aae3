/*
 * Gives the dialog tests a private settings store and a check for layout mistakes.
 * TemporarySettings redirects QSettings to a temporary folder, and LayoutFaults walks a widget
 * tree and returns one line of text for each fault found.
 */
#include "settings/GuiTestSupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QWidget>

#include "settings/FormStorage.h"

namespace kesta::testing {

TemporarySettings::TemporarySettings() {
  // Both formats are redirected, so it does not matter which one the storage uses. This has to
  // come before the storage is opened, because a new path does not affect QSettings objects that
  // already exist.
  for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
    QSettings::setPath(format, QSettings::UserScope, folder_.path());
  }
  Clear();
}

void TemporarySettings::Clear() {
  const auto storage = OpenAppStorage();
  storage->clear();
  // Writes the cleared state out at once instead of leaving it to a later event loop pass.
  storage->sync();
}

QString TemporarySettings::FileName() const { return OpenAppStorage()->fileName(); }

namespace {

// Widgets that Qt creates inside its own controls have no name or one that starts with "qt_".
// Since isVisible is false under a window that is not shown, a root must be shown first or no
// faults are found.
bool IsControl(const QWidget* widget) {
  return !widget->objectName().isEmpty() && !widget->objectName().startsWith("qt_") && widget->isVisible();
}

QString Describe(const QWidget* widget) {
  const QRect r = widget->geometry();
  return QStringLiteral("%1 (%2,%3 %4x%5)").arg(widget->objectName()).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The size the control needs to show its text whole.
bool TooSmall(const QWidget* widget) {
  // Only labels, buttons (check boxes included) and combo boxes are measured; an edit field may
  // scroll its text, so it is left out.
  const bool shows_text = qobject_cast<const QLabel*>(widget) != nullptr ||
                          qobject_cast<const QAbstractButton*>(widget) != nullptr ||
                          qobject_cast<const QComboBox*>(widget) != nullptr;
  if (!shows_text) return false;
  const QSize needed = widget->minimumSizeHint();
  return widget->width() < needed.width() || widget->height() < needed.height();
}

// Goes through the children in order; controls holds the siblings accepted so far.
void Collect(const QWidget& parent, QStringList& faults) {
  QList<const QWidget*> controls;
  for (const QObject* child : parent.children()) {
    const auto* widget = qobject_cast<const QWidget*>(child);
    if (widget == nullptr || widget->isWindow()) continue;
    // Comes before the control check, so that named controls inside an unnamed container are still
    // examined.
    Collect(*widget, faults);
    if (!IsControl(widget)) continue;
    if (!parent.rect().contains(widget->geometry())) {
      faults << QStringLiteral("%1 sticks out of %2 (%3x%4)")
                    .arg(Describe(widget), parent.objectName())
                    .arg(parent.width())
                    .arg(parent.height());
    }
    if (TooSmall(widget)) {
      faults << QStringLiteral("%1 is smaller than its text needs (%2x%3)")
                    .arg(Describe(widget))
                    .arg(widget->minimumSizeHint().width())
                    .arg(widget->minimumSizeHint().height());
    }
    // Comparing with earlier siblings only reports each overlapping pair once and keeps a control
    // from being compared with itself.
    for (const QWidget* other : controls) {
      if (other->geometry().intersects(widget->geometry())) {
        faults << QStringLiteral("%1 overlaps %2").arg(Describe(widget), Describe(other));
      }
    }
    controls << widget;
  }
}

}  // namespace

QStringList LayoutFaults(const QWidget& root) {
  QStringList faults;
  Collect(root, faults);
  return faults;
}

}  // namespace kesta::testing
