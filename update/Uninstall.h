#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace kesta {

// The confirmation the uninstall action asks for (Yes / No, warning icon, No
// the default) and its error messages, in the words of the running system.
#ifdef _WIN32
inline const QString kUninstallConfirmText = QStringLiteral(
    "WARNING!\n\nThis operation will uninstall Kesta from your PC.\nThe excutable and the registry keys related "
    "with Kesta will be removed\n\nAfter pressing the YES button you will not be able to use Kesta anymore.\n\n"
    "Do you really want to uninstall Kesta?");
inline const QString kUninstallRegistryErrorText = QStringLiteral("Error uninstalling from Registry");
inline const QString kUninstallExecutableErrorText =
    QStringLiteral("Error removing the executable. Lack of access rights.");
#else
inline const QString kUninstallConfirmText = QStringLiteral(
    "WARNING!\n\nThis operation will remove Kesta and its settings from this computer.\nThe programs, the "
    "files installed with them and the settings of Kesta will be deleted; the indexes you made stay.\n\nAfter "
    "pressing the YES button you will not be able to use Kesta anymore.\n\nDo you really want to uninstall Kesta?");
inline const QString kUninstallRegistryErrorText = QStringLiteral("Error removing the settings of Kesta");
inline const QString kUninstallExecutableErrorText =
    QStringLiteral("Error removing the program file of Kesta. Lack of access rights.");
inline const QString kUninstallFilesErrorText = QStringLiteral("These files of Kesta could not be deleted:");
#endif

// The list of installed files that "cmake --install" writes beside the
// programs, relative to the install prefix (see packaging/CMakeLists.txt).
inline const QString kInstalledFilesList = QStringLiteral("share/kesta/installed-files");

// Removes every persisted setting: the whole QSettings("Orlanfield", "Kesta")
// tree (the registry key on Windows, the settings file elsewhere). Nothing to
// remove is no error. Throws kesta::Error when the settings cannot be removed.
void RemoveRegistryKeys();

// Removes the program file and its update backup (".BAK"). Elsewhere than on
// Windows both are deleted at once; on Windows, where a running program cannot
// be deleted, a hidden uninstall script beside it is written and started with
// the system folder's cmd.exe, which deletes them and itself after the
// process has ended. Throws kesta::Error on failure, also when the script
// does not start (it is removed again then).
void RemoveExecutable(const QString& program);

// Elsewhere than on Windows: removes the files that the install listed in
// kInstalledFilesList below the prefix the program lies in (<prefix>/bin/kesta),
// then the list and Kesta's own folders that are left empty. Only paths below
// the prefix are touched; a missing list is no error. The files that could not
// be removed.
QStringList RemoveInstalledFiles(const QString& program);

// The text of the uninstall script for the program and script paths: CR LF
// line ends, each path quoted with every "%" doubled; it waits about a second
// on the machine itself, deletes the program and its backup and tries again
// each second until both are gone or five tries have passed, then deletes
// itself. UTF-8 with the console switched to UTF-8, so names with any letters
// work. Throws kesta::Error for a path holding a double quote, which would
// end the quoting (Windows allows none in names).
QByteArray UninstallScriptText(const QString& program, const QString& script);

// Writes the script into the program's folder as a new file, "uninstall.bat"
// or, when that name is taken, "uninstall-2.bat" and so on: an existing file
// or link is never written through. Its path; throws kesta::Error.
QString WriteUninstallScript(const QString& program);

// cmd.exe's command line for the script, started in the script's folder:
// AutoRun commands off (/D) and only the script's bare name, so no path
// passes through cmd's expansion of "%".
QString UninstallLauncherArguments(const QString& script);

// The uninstall after the user said Yes: RemoveExecutable first; when it
// fails, show_error gets its message and everything stays as it was, the
// program running and its settings kept. Then RemoveInstalledFiles (not on
// Windows) and RemoveRegistryKeys, whose failures are shown too, and the
// process ends at once with exit code 0.
void Uninstall(const QString& program, const std::function<void(const QString&)>& show_error);

}  // namespace kesta
