#pragma once

#include <QString>

#include <functional>

namespace kesta {

// The confirmation the uninstall action asks for (Yes / No, warning icon) and its error messages.
inline const QString kUninstallConfirmText = QStringLiteral(
    "WARNING!\n\nThis operation will uninstall Kesta from your PC.\nThe excutable and the registry keys related "
    "with Kesta will be removed\n\nAfter pressing the YES button you will not be able to use Kesta anymore.\n\n"
    "Do you really want to uninstall Kesta?");
inline const QString kUninstallRegistryErrorText = QStringLiteral("Error uninstalling from Registry");
inline const QString kUninstallExecutableErrorText =
    QStringLiteral("Error removing the executable. Lack of access rights.");

// Removes every persisted setting: the whole QSettings("Orlanfield", "Kesta")
// tree (the registry key on Windows, the settings file elsewhere). Nothing to
// remove is no error. Throws kesta::Error when the settings cannot be removed.
void RemoveRegistryKeys();

// Removes the program file. Elsewhere than on Windows the file is deleted at
// once; on Windows, where a running program cannot be deleted, a hidden
// uninstall.bat beside it is written and started, which deletes the program
// and itself after the process has ended. Throws kesta::Error on failure.
void RemoveExecutable(const QString& program);

// The text of uninstall.bat for the program and script paths: CR LF line ends,
// each path quoted with every "%" doubled, a wait of about a second on the
// machine itself before the program is deleted, then the script deletes itself.
// UTF-8 with the console switched to UTF-8, so names with any letters work.
QByteArray UninstallScriptText(const QString& program, const QString& script);

// The uninstall after the user said Yes: RemoveRegistryKeys, then
// RemoveExecutable; each failure is passed to show_error with its message,
// and a failed removal of the program ends the uninstall with the program
// running. After success the process ends at once with exit code 0.
void Uninstall(const QString& program, const std::function<void(const QString&)>& show_error);

}  // namespace kesta
