#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace kesta {

// The backup name of a program: its extension (from the last dot of the file
// name on) replaced by ".BAK"; a name without an extension gains ".BAK".
QString BackupPathFor(const QString& program);

// Puts bytes in place of the program file: writes them beside it under a
// temporary name, flushes them to disk, gives them the program's permissions,
// deletes an old backup, renames the program to its backup name and the new
// file to the program's name. When a step after the backup fails, the backup
// is renamed back, so a working program stays under its own name. Throws
// kesta::Error naming the step and the path; the temporary file never stays.
// after_backup runs between the backup and the last rename (tests use it to
// make that rename fail).
void InstallProgram(const QString& program, const QByteArray& bytes,
                    const std::function<void()>& after_backup = {});

}  // namespace kesta
