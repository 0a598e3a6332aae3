#pragma once

#include <QString>

#include <functional>

namespace kesta {

// The backup name of a program: its extension (from the last dot of the file
// name on) replaced by ".BAK"; a name without an extension gains ".BAK".
QString BackupPathFor(const QString& program);

// Puts the staged new program (a file beside the program, already on disk
// with the program's permissions) in place of the program file: deletes an
// old backup, renames the program to its backup name and the staged file to
// the program's name. When a step after the backup fails, the backup is
// renamed back, so a working program stays under its own name. Throws
// kesta::Error naming the step and the path. after_backup runs between the
// backup and the last rename (tests use it to make that rename fail).
void InstallProgram(const QString& program, const QString& staged, const std::function<void()>& after_backup = {});

// Undoes InstallProgram after the new program failed to take over: the backup
// takes the program's name again, replacing the new program. Throws
// kesta::Error when the rename fails.
void RestoreBackup(const QString& program);

}  // namespace kesta
