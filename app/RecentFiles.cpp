/*
 * Keeps an ordered list without duplicates and stores each name under its position.
 */
#include "app/RecentFiles.h"

#include <QSettings>

namespace kesta {

bool TRecentFiles::Add(const QString& name) {
  if (name.isEmpty() || items_.contains(name)) return false;
  Insert(name);
  return true;
}

// Checks neither for empty names nor for duplicates; Add and Load do so before calling.
void TRecentFiles::Insert(const QString& name) {
  items_.prepend(name);
  while (items_.size() > MaxEntries) items_.removeLast();
}

void TRecentFiles::Save(QSettings& storage, const QString& key) const {
  // Without this, saving three names over ten would leave Item_3 to Item_9 for the next Load.
  storage.remove(key);
  storage.beginGroup(key);
  for (qsizetype i = 0; i < items_.size(); ++i) storage.setValue(QStringLiteral("Item_%1").arg(i), items_[i]);
  storage.endGroup();
}

void TRecentFiles::Load(QSettings& storage, const QString& key) {
  items_.clear();
  storage.beginGroup(key);
  // Inserting from the oldest to the newest at the top restores the stored order.
  for (int i = MaxEntries - 1; i >= 0; --i) {
    const QString name = storage.value(QStringLiteral("Item_%1").arg(i)).toString();
    // Gaps are skipped, and a name stored twice keeps its older place.
    if (!name.isEmpty() && !items_.contains(name)) Insert(name);
  }
  storage.endGroup();
}

}  // namespace kesta
