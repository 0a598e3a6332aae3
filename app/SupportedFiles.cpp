#include "app/SupportedFiles.h"

namespace kesta {

QString SupportedPatterns() {
  return QString::fromLatin1(SupportedExtensions.data(), static_cast<qsizetype>(SupportedExtensions.size()));
}

QString FilePart(const QString& path) {
  const qsizetype cut = std::max({path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'), path.lastIndexOf(u':')});
  return path.mid(cut + 1);
}

bool FilterSupportedFiles(QStringList& files) {
  const QString supported = SupportedPatterns();
  for (qsizetype i = files.size() - 1; i >= 0; --i) {
    const QString name = FilePart(files[i]);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0 || !supported.contains(name.mid(dot).toLower())) files.removeAt(i);
  }
  return !files.isEmpty();
}

QString OpenDialogFilter() {
  QString patterns = SupportedPatterns();
  patterns.replace(u';', u' ');
  return QStringLiteral("Movies (%1);;All files (*)").arg(patterns);
}

}  // namespace kesta
