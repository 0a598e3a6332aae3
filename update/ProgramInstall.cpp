/*
 * Swaps a program file for a staged one by renaming, with the previous program kept under a backup
 * name. InstallProgram and RestoreBackup both derive that name through BackupPathFor, so the
 * backup is found again without being recorded anywhere. Failures are thrown as Error.
 */
#include "update/ProgramInstall.h"

#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

#include "core/Error.h"

namespace kesta {
namespace {

std::filesystem::path FsPath(const QString& path) { return std::filesystem::path(path.toStdU16String()); }

[[noreturn]] void Fail(const QString& what, const QString& reason) {
  throw Error((what + QStringLiteral(": ") + reason).toStdString());
}

QString Reason(const std::error_code& error) { return QString::fromStdString(error.message()); }

}  // namespace

QString BackupPathFor(const QString& program) {
  const QFileInfo info(program);
  const QString name = info.fileName();
  // "kesta.exe" gives "kesta.BAK". A dot in first place does not count as the start of an
  // extension, so ".kesta" gives ".kesta.BAK".
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  const QString stem = dot > 0 ? name.left(dot) : name;
  return info.dir().filePath(stem + QStringLiteral(".BAK"));
}

void InstallProgram(const QString& program, const QString& staged, const std::function<void()>& after_backup) {
  const QFileInfo info(program);
  if (!info.isFile()) {
    Fail(QStringLiteral("The program to replace was not found"), program);
  }
  const QString backup = BackupPathFor(program);
  std::error_code error;
  // A missing backup is no error for remove, so a first update passes here.
  std::filesystem::remove(FsPath(backup), error);
  if (error) {
    Fail(QStringLiteral("The old backup could not be deleted: ") + backup, Reason(error));
  }
  std::filesystem::rename(FsPath(program), FsPath(backup), error);
  if (error) {
    Fail(QStringLiteral("The program could not be renamed to ") + backup, Reason(error));
  }

  if (after_backup) {
    after_backup();
  }
  std::filesystem::rename(FsPath(staged), FsPath(program), error);
  if (error) {
    // A second error code, so both messages below still give the reason the new program could not
    // be placed.
    std::error_code restore_error;
    std::filesystem::rename(FsPath(backup), FsPath(program), restore_error);
    if (restore_error) {
      Fail(QStringLiteral("The new program could not be put in place, and the previous program is left as ") +
               backup,
           Reason(error));
    }
    Fail(QStringLiteral("The new program could not be put in place of ") + program +
             QStringLiteral("; the previous program was restored"),
         Reason(error));
  }
}

void RestoreBackup(const QString& program) {
  const QString backup = BackupPathFor(program);
  std::error_code error;
  // If the backup is missing, the rename fails and the file at the program's name stays.
  std::filesystem::rename(FsPath(backup), FsPath(program), error);
  if (error) {
    Fail(QStringLiteral("The previous program could not be restored from ") + backup, Reason(error));
  }
}

}  // namespace kesta
