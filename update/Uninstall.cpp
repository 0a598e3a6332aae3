/*
 * Takes the program off the machine, step by step, with Uninstall driving the order: the
 * executable first, then the listed files (not on Windows), then the settings, then the end of the
 * process. On Windows the deletion is handed to a batch script that is composed, written beside
 * the program and started here, and that outlives the process. Most steps report failure by
 * throwing Error, which Uninstall turns into a message; RemoveInstalledFiles instead returns the
 * paths it could not delete.
 */
#include "update/Uninstall.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStringList>

#include <exception>

#ifdef _WIN32
#include <windows.h>
#endif

#include "core/Error.h"
#include "update/ProgramInstall.h"
#include "update/ProgramRestart.h"

namespace kesta {
namespace {

// How many names the script may try beside "uninstall.bat" before giving up.
constexpr int kScriptNames = 9;

[[noreturn]] void Fail(const QString& message) { throw Error(message.toStdString()); }

// In a batch file "%" starts a variable, and "%%" stands for one literal "%": C:\50%\a.exe becomes
// "C:\50%%\a.exe". A double quote is not handled here, so UninstallScriptText refuses such paths
// before it calls this.
QString ScriptQuoted(const QString& path) {
  QString text = path;
  text.replace(QLatin1Char('%'), QStringLiteral("%%"));
  return QLatin1Char('"') + text + QLatin1Char('"');
}

#ifdef _WIN32
// cmd.exe in the system folder (System32).
QString SystemCommandInterpreter() {
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  // Zero means the call failed; a value of MAX_PATH or more is the size that would have been
  // needed, and the buffer then holds no usable path.
  if (length == 0 || length >= MAX_PATH) {
    Fail(QStringLiteral("The system folder could not be found"));
  }
  return QDir(QString::fromWCharArray(folder, static_cast<int>(length))).filePath(QStringLiteral("cmd.exe"));
}
#endif

}  // namespace

void RemoveRegistryKeys() {
#ifdef _WIN32
  // Opened on the parent key, so that "Kesta" can be removed as a child with everything below it.
  // The status is read after sync(), when the change has been carried out.
  QSettings organisation(QStringLiteral("HKEY_CURRENT_USER\\Software\\Orlanfield"), QSettings::NativeFormat);
  organisation.remove(QStringLiteral("Kesta"));
  organisation.sync();
  if (organisation.status() != QSettings::NoError) {
    Fail(QStringLiteral("The registry key Software\\Orlanfield\\Kesta could not be deleted"));
  }
#else
  QSettings settings(QStringLiteral("Orlanfield"), QStringLiteral("Kesta"));
  const QString file = settings.fileName();
  settings.clear();
  // Written out before the file is deleted: changes still pending would be saved by the destructor
  // and could bring the file back.
  settings.sync();
  if (settings.status() != QSettings::NoError) {
    Fail(QStringLiteral("The settings file could not be cleared: ") + file);
  }
  if (QFileInfo::exists(file) && !QFile::remove(file)) {
    Fail(QStringLiteral("The settings file could not be deleted: ") + file);
  }
  QDir().rmdir(QFileInfo(file).path());  // the maker's folder, only when nothing else is in it
#endif
}

QByteArray UninstallScriptText(const QString& program, const QString& script) {
  if (program.contains(QLatin1Char('"')) || script.contains(QLatin1Char('"'))) {
    Fail(QStringLiteral("A path with a double quote cannot be removed by a script: ") + program);
  }
  const QString executable = ScriptQuoted(QDir::toNativeSeparators(program));
  const QString backup = ScriptQuoted(QDir::toNativeSeparators(BackupPathFor(program)));
  // PING with two echoes waits about a second between them. The counter is raised after a pass
  // that leaves either file, so the fifth such pass makes it 5, "LSS 5" fails and the script falls
  // through to :done. DEL's errors are hidden because a locked program or an absent backup is
  // expected here.
  const QStringList lines = {
      QStringLiteral("@ECHO OFF"),
      // The two outside programs by their full paths: a PING.BAT or CHCP.EXE in
      // the program's folder (where the script starts) is never run instead.
      QStringLiteral("\"%SystemRoot%\\System32\\CHCP.COM\" 65001 >NUL"),
      QStringLiteral("SET tries=0"),
      QStringLiteral(":retry"),
      QStringLiteral("\"%SystemRoot%\\System32\\PING.EXE\" 127.0.0.1 -n 2 >NUL"),
      QStringLiteral("DEL /F ") + executable + QLatin1Char(' ') + backup + QStringLiteral(" 2>NUL"),
      QStringLiteral("IF NOT EXIST ") + executable + QStringLiteral(" IF NOT EXIST ") + backup +
          QStringLiteral(" GOTO done"),
      QStringLiteral("SET /A tries+=1"),
      QStringLiteral("IF %tries% LSS 5 GOTO retry"),
      QStringLiteral(":done"),
      QStringLiteral("DEL ") + ScriptQuoted(QDir::toNativeSeparators(script)),
  };
  // join() puts line ends only between the lines; the last line gets its own. The UTF-8 bytes
  // match code page 65001, set by the script's second line.
  return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

QString WriteUninstallScript(const QString& program) {
  const QDir folder = QFileInfo(program).dir();
  for (int number = 1; number <= kScriptNames; ++number) {
    const QString script = folder.filePath(number == 1 ? QStringLiteral("uninstall.bat")
                                                       : QStringLiteral("uninstall-%1.bat").arg(number));
    // Built anew for each name, because the script's last line deletes the script by its own path.
    const QByteArray text = UninstallScriptText(program, script);
    QFile file(script);
    // NewOnly creates the file or fails: an existing file or link is never opened.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      // A taken name leads to the next one; isSymLink() also catches a link whose target has gone,
      // for which exists() is false. Another cause, such as a folder that refuses writing, would
      // hit the other names too, so it ends the search.
      if (QFileInfo(script).exists() || QFileInfo(script).isSymLink()) {
        continue;
      }
      Fail(QStringLiteral("The uninstall script could not be written: ") + script);
    }
    // Flushed here so that a full disk shows up now and not at the unnoticed close. A script cut
    // short is deleted, never returned to be run.
    if (file.write(text) != text.size() || !file.flush()) {
      file.remove();
      Fail(QStringLiteral("The uninstall script could not be written: ") + script);
    }
    return script;
  }
  Fail(QStringLiteral("Every uninstall script name is taken in ") + folder.path());
}

QString UninstallLauncherArguments(const QString& script) {
  // For uninstall-2.bat this gives /D /C "uninstall-2.bat". The bare name is found only because
  // RemoveExecutable sets the script's folder as the working directory.
  return QStringLiteral("/D /C \"") + QFileInfo(script).fileName() + QLatin1Char('"');
}

void RemoveExecutable(const QString& program) {
#ifdef _WIN32
  // On Windows this returns once the script is running, with the program file still in place. The
  // caller must end the process soon, since the script gives up after five tries.
  const QString script = WriteUninstallScript(program);
  QProcess launcher;
  // By its full path: a bare name would be looked up in the program's folder
  // and the current folder before the system's.
  launcher.setProgram(SystemCommandInterpreter());
  launcher.setWorkingDirectory(QFileInfo(script).path());
  launcher.setNativeArguments(UninstallLauncherArguments(script));
  launcher.setCreateProcessArgumentsModifier(
      [](QProcess::CreateProcessArguments* arguments) { arguments->flags |= CREATE_NO_WINDOW; });
  if (!launcher.startDetached()) {
    QFile::remove(script);
    Fail(QStringLiteral("The uninstall script could not be started: ") + launcher.errorString());
  }
#else
  // The backup first: when it cannot go, the program cannot either (both lie
  // in one folder), and the uninstall stops with the program untouched.
  const QString backup = BackupPathFor(program);
  if (QFileInfo(backup).isFile() && !QFile::remove(backup)) {
    Fail(QStringLiteral("The program's backup could not be deleted: ") + backup);
  }
  if (!QFile::remove(program)) {
    Fail(QStringLiteral("The program could not be deleted: ") + program);
  }
#endif
}

QStringList RemoveInstalledFiles(const QString& program) {
  // The prefix is the folder above the program's own: /opt/k/bin/kesta gives /opt/k, and the list
  // is /opt/k/share/kesta/installed-files.
  QDir prefix = QFileInfo(program).absoluteDir();
  if (!prefix.cdUp()) return {};
  const QString list_path = prefix.filePath(kInstalledFilesList);
  QFile list(list_path);
  if (!list.open(QIODevice::ReadOnly)) return {};
  // The final slash keeps a sibling out: /opt/k2/file does not start with /opt/k/.
  const QString below = QDir::cleanPath(prefix.absolutePath()) + QLatin1Char('/');
  QStringList left;
  QStringList folders;
  for (const QByteArray& line : list.readAll().split('\n')) {
    const QByteArray name = line.trimmed();
    // Cleaned before the comparison, so ".." is resolved first: /opt/k/../x becomes /opt/x and is
    // skipped. Entries must be absolute paths, as a relative one does not start with the prefix.
    const QString path = QDir::cleanPath(QFile::decodeName(name));
    // A damaged or edited list never reaches outside the installation.
    if (name.isEmpty() || !path.startsWith(below) || path == list_path) continue;
    const QFileInfo file(path);
    // An entry that is already gone counts as done, as the program itself does after
    // RemoveExecutable. Directories are passed over.
    if ((file.exists() || file.isSymLink()) && !file.isDir() && !QFile::remove(path)) left << path;
    // Only folders named "kesta" are candidates for removal; shared ones such as bin are left
    // alone even when they end up empty.
    if (file.dir().dirName() == QStringLiteral("kesta")) folders << file.path();
  }
  list.close();
  if (!QFile::remove(list_path)) left << list_path;
  // Its folder can go only now that the list is deleted. A folder noted several times does no
  // harm: a further rmdir() just fails, and the result is ignored.
  folders << QFileInfo(list_path).path();
  for (const QString& folder : folders) QDir().rmdir(folder);  // only when empty
  return left;
}

void Uninstall(const QString& program, const std::function<void(const QString&)>& show_error) {
  try {
    // The one step whose failure stops the uninstall. After it the program is gone or about to go,
    // so later failures are shown and the rest still runs.
    RemoveExecutable(program);
  } catch (const std::exception&) {
    show_error(kUninstallExecutableErrorText);
    return;
  }
#ifndef _WIN32
  if (const QStringList left = RemoveInstalledFiles(program); !left.isEmpty()) {
    show_error(kUninstallFilesErrorText + QLatin1Char('\n') + left.join(QLatin1Char('\n')));
  }
#endif
  try {
    RemoveRegistryKeys();
  } catch (const std::exception&) {
    show_error(kUninstallRegistryErrorText);
  }
  // On Windows the script may already be trying, and its DEL succeeds only once this process has
  // let go of the program file.
  EndProcessAtOnce();
}

}  // namespace kesta
