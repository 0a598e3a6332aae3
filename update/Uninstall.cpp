#include "update/Uninstall.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStringList>

#include <exception>

#include "core/Error.h"
#include "update/ProgramRestart.h"

namespace kesta {
namespace {

[[noreturn]] void Fail(const QString& message) { throw Error(message.toStdString()); }

QString ScriptQuoted(const QString& path) {
  QString text = path;
  text.replace(QLatin1Char('%'), QStringLiteral("%%"));
  return QLatin1Char('"') + text + QLatin1Char('"');
}

}  // namespace

void RemoveRegistryKeys() {
#ifdef _WIN32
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
  const QStringList lines = {
      QStringLiteral("@ECHO OFF"),
      QStringLiteral("CHCP 65001 >NUL"),
      QStringLiteral("PING 127.0.0.1 -n 2 >NUL"),
      QStringLiteral("DEL ") + ScriptQuoted(QDir::toNativeSeparators(program)),
      QStringLiteral("DEL ") + ScriptQuoted(QDir::toNativeSeparators(script)),
  };
  return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

void RemoveExecutable(const QString& program) {
#ifdef _WIN32
  const QString script = QFileInfo(program).dir().filePath(QStringLiteral("uninstall.bat"));
  QFile file(script);
  const QByteArray text = UninstallScriptText(program, script);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size() || !file.flush()) {
    Fail(QStringLiteral("The uninstall script could not be written: ") + script);
  }
  file.close();
  QProcess launcher;
  launcher.setProgram(QStringLiteral("cmd.exe"));
  // cmd strips the outer pair of quotes after /C, so the inner pair keeps a
  // path with blanks, "&" or parentheses one word.
  launcher.setNativeArguments(QStringLiteral("/C \"\"") + QDir::toNativeSeparators(script) + QStringLiteral("\"\""));
  launcher.setCreateProcessArgumentsModifier(
      [](QProcess::CreateProcessArguments* arguments) { arguments->flags |= 0x08000000; /* CREATE_NO_WINDOW */ });
  launcher.startDetached();
#else
  if (!QFile::remove(program)) {
    Fail(QStringLiteral("The program could not be deleted: ") + program);
  }
#endif
}

void Uninstall(const QString& program, const std::function<void(const QString&)>& show_error) {
  try {
    RemoveRegistryKeys();
  } catch (const std::exception&) {
    show_error(kUninstallRegistryErrorText);
  }
  try {
    RemoveExecutable(program);
  } catch (const std::exception&) {
    show_error(kUninstallExecutableErrorText);
    return;
  }
  EndProcessAtOnce();
}

}  // namespace kesta
