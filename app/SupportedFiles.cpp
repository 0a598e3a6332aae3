/*
 * Joins Qt strings to the extension rule in media/, for filtering lists of names and filling the
 * Open dialog.
 */
#include "app/SupportedFiles.h"

namespace kesta {

QString SupportedPatterns() {
  return QString::fromLatin1(SupportedExtensions.data(), static_cast<qsizetype>(SupportedExtensions.size()));
}

QString FilePart(const QString& path) {
  // Without a separator all three searches give -1, so mid(0) returns the whole path.
  const qsizetype cut = std::max({path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'), path.lastIndexOf(u':')});
  return path.mid(cut + 1);
}

bool FilterSupportedFiles(QStringList& files) {
  // Runs from the end, so removeAt shifts only entries already checked.
  for (qsizetype i = files.size() - 1; i >= 0; --i) {
    if (!HasSupportedExtension(std::filesystem::path(FilePart(files[i]).toStdString()))) files.removeAt(i);
  }
  return !files.isEmpty();
}

QString OpenDialogFilter() {
  QString patterns = SupportedPatterns();
  patterns.replace(u';', u' ');
  return QStringLiteral("Movies (%1);;All files (*)").arg(patterns);
}

}  // namespace kesta
