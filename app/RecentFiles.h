#pragma once

#include <QString>
#include <QStringList>

class QSettings;

namespace kesta {

// The recently indexed files, newest first, at most ten. Adding a listed name
// changes nothing, so a file keeps its place.
class TRecentFiles {
public:
  static constexpr int MaxEntries = 10;

  const QStringList& Items() const { return items_; }
  // True when the list changed.
  bool Add(const QString& name);

  // The list lives in the group Key of Storage as values "Item_0" (newest) to
  // "Item_9"; writing first removes the group with everything below it.
  void Save(QSettings& storage, const QString& key) const;
  void Load(QSettings& storage, const QString& key);

private:
  void Insert(const QString& name);

  QStringList items_;
};

}  // namespace kesta
