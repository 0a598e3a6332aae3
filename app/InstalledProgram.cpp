/*
 * Works out the install prefix by stepping up from the executable's bin folder, and returns an
 * empty string unless the desktop entry exists there.
 */
#include "app/InstalledProgram.h"

#include <QDir>
#include <QFileInfo>

namespace kesta {

QString InstallPrefix(const QString& executable) {
  const QFileInfo program(executable);
  if (!program.isFile()) return {};
  QDir folder = program.absoluteDir();
  if (folder.dirName() != QStringLiteral("bin") || !folder.cdUp()) return {};
  const QString entry = folder.filePath(QStringLiteral("share/applications/org.orlanfield.Kesta.desktop"));
  return QFileInfo(entry).isFile() ? folder.absolutePath() : QString();
}

}  // namespace kesta
