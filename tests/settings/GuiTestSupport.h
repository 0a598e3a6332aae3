#pragma once

#include <QStringList>
#include <QTemporaryDir>

class QWidget;

namespace kesta::testing {

// Points the program's settings storage at a fresh temporary folder for the
// life of the object, so no test reads or writes the user's settings.
class TemporarySettings {
public:
  TemporarySettings();
  // Removes every stored value.
  void Clear();
  // The file the storage writes to.
  QString FileName() const;

private:
  QTemporaryDir folder_;
};

// Layout faults among the visible named controls below root: a control that
// sticks out of its parent, two siblings that overlap, or a label, check box
// or button smaller than it needs to show its text. Empty when all is well.
QStringList LayoutFaults(const QWidget& root);

}  // namespace kesta::testing
