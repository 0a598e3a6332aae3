/*
 * Runs the uninstaller on a temporary folder with a program file and settings, and checks what is
 * left on disk. A successful Uninstall ends the process, so those tests call it inside
 * EXPECT_EXIT, where a child process exits and the parent then looks at the same files; the
 * failing case returns and is called directly. The script tests cover the text of the Windows
 * batch file, its launch arguments and the choice of a free file name, without running it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <iostream>

#include "update/Uninstall.h"
#include "core/Error.h"

namespace kesta {
namespace {

// A program file and the settings of QSettings("Orlanfield", "Kesta"), both in a temporary folder.
class UninstallTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // Must come before the first QSettings object, as a new path applies to objects made later.
    // Both formats are redirected, so the user's own settings are not touched.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.filePath("config"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.filePath("config"));
    program_ = dir_.filePath("my apps/kesta");
    ASSERT_TRUE(QDir().mkpath(dir_.filePath("my apps")));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/true"), program_));
    QSettings settings("Orlanfield", "Kesta");
    settings.setValue("Settings/edWidth_Text", "320");
    settings.setValue("MainForm/Left", 10);
    settings.sync();
    settings_file_ = settings.fileName();
    // Stops the test if the redirection did not take effect, before Uninstall could delete real
    // settings.
    ASSERT_TRUE(settings_file_.startsWith(dir_.path()));
    ASSERT_TRUE(QFile::exists(settings_file_));
  }

  QTemporaryDir dir_;
  QString program_;
  QString settings_file_;
};

// EXPECT_EXIT matches its pattern against the child's standard error, so "^$" means that no
// message was reported.
void PrintError(const QString& message) { std::cerr << message.toStdString() << std::endl; }

TEST_F(UninstallTest, RemovesSettingsProgramAndBackupThenEndsWithExitCodeZero) {
  ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/true"), dir_.filePath("my apps/kesta.BAK")));
  EXPECT_EXIT(Uninstall(program_, PrintError), ::testing::ExitedWithCode(0), "^$");
  EXPECT_FALSE(QFile::exists(program_));
  EXPECT_FALSE(QFile::exists(dir_.filePath("my apps/kesta.BAK")));
  EXPECT_FALSE(QFile::exists(settings_file_));
  // The settings folder goes once it is empty, whereas the program's folder stays although both
  // its files are gone.
  EXPECT_FALSE(QDir(dir_.filePath("config/Orlanfield")).exists());
  EXPECT_TRUE(QDir(dir_.filePath("my apps")).exists());
}

TEST_F(UninstallTest, NoSettingsIsNoError) {
  ASSERT_TRUE(QFile::remove(settings_file_));
  EXPECT_EXIT(Uninstall(program_, PrintError), ::testing::ExitedWithCode(0), "^$");
  EXPECT_FALSE(QFile::exists(program_));
}

TEST_F(UninstallTest, SettingsThatCannotBeRemovedStillRemoveTheProgram) {
  ASSERT_TRUE(QFile::remove(settings_file_));
  // A folder with something in it stands where the settings file should be, so removing it as a
  // file fails. The error is reported, yet the exit code stays 0.
  ASSERT_TRUE(QDir().mkpath(settings_file_ + "/blocked"));
  EXPECT_EXIT(Uninstall(program_, PrintError), ::testing::ExitedWithCode(0),
              "^" + kUninstallRegistryErrorText.toStdString() + "\n$");
  EXPECT_FALSE(QFile::exists(program_));
}

// An installed program takes the files of its install list along, and only
// those below its prefix: a damaged list cannot reach outside.
TEST_F(UninstallTest, RemovesTheListedFilesBelowThePrefixOnly) {
  const QDir prefix(dir_.filePath("prefix"));
  const QString program = prefix.filePath("bin/kesta");
  const QStringList installed = {program, prefix.filePath("bin/kesta-cli"),
                                 prefix.filePath("share/applications/org.orlanfield.Kesta.desktop"),
                                 prefix.filePath("share/doc/kesta/copyright")};
  const QString outside = dir_.filePath("outside/keep");
  const QString list = prefix.filePath("share/kesta/installed-files");
  QByteArray text;
  for (const QString& path : installed + QStringList{outside}) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/true"), path));
  }
  // The list names the outside file in two ways: by its own path, and as bin/../../outside/keep
  // below the prefix, which begins with the prefix but resolves to the same file. Comparing the
  // bare text would let the second one through.
  for (const QString& path : installed + QStringList{outside, prefix.filePath("bin/../../outside/keep"), list}) {
    text += QFile::encodeName(path) + '\n';
  }
  ASSERT_TRUE(QDir().mkpath(QFileInfo(list).path()));
  QFile file(list);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
  file.close();
  ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/true"), prefix.filePath("bin/other-program")));

  EXPECT_EXIT(Uninstall(program, PrintError), ::testing::ExitedWithCode(0), "^$");
  for (const QString& path : installed + QStringList{list}) EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
  // Folders of the program's own go with their last file. share/applications stays, though it is
  // empty too, as other programs may use it.
  EXPECT_FALSE(QDir(prefix.filePath("share/kesta")).exists());
  EXPECT_FALSE(QDir(prefix.filePath("share/doc/kesta")).exists());
  EXPECT_TRUE(QDir(prefix.filePath("share/applications")).exists());
  EXPECT_TRUE(QFile::exists(outside));
  EXPECT_TRUE(QFile::exists(prefix.filePath("bin/other-program")));
}

// The program goes first: when it cannot, the settings are kept and the program keeps running.
TEST_F(UninstallTest, ProgramThatCannotBeRemovedLeavesEverythingInPlace) {
  QStringList errors;
  // Called in this process, because Uninstall returns after this failure; if it exited here, the
  // whole test run would end.
  Uninstall(dir_.filePath("my apps/missing"), [&](const QString& message) { errors << message; });
  EXPECT_EQ(errors, QStringList{kUninstallExecutableErrorText});
  EXPECT_TRUE(QFile::exists(settings_file_));
  EXPECT_EQ(QSettings("Orlanfield", "Kesta").value("Settings/edWidth_Text").toString(), "320");
  EXPECT_TRUE(QFile::exists(program_));
}

TEST(UninstallScript, QuotesPathsDoublesPercentSignsRetriesAndRunsSystemProgramsByPath) {
  const QByteArray text = UninstallScriptText(QStringLiteral("C:/Program Files/100% Kesta/kesta.exe"),
                                              QStringLiteral("C:/Program Files/100% Kesta/uninstall.bat"));
  // The system's own separators: "\\" on Windows.
  const QByteArray folder = QDir::toNativeSeparators("C:/Program Files/100%% Kesta/").toUtf8();
  // A batch file reads "%%" as one '%'. Windows does not delete a running program, so PING serves
  // as a pause between attempts. The counter rises from 1 to 5, and at 5 the LSS test fails, which
  // makes five attempts at most; the script then deletes itself either way.
  EXPECT_EQ(text,
            "@ECHO OFF\r\n"
            "\"%SystemRoot%\\System32\\CHCP.COM\" 65001 >NUL\r\n"
            "SET tries=0\r\n"
            ":retry\r\n"
            "\"%SystemRoot%\\System32\\PING.EXE\" 127.0.0.1 -n 2 >NUL\r\n"
            "DEL /F \"" + folder + "kesta.exe\" \"" + folder + "kesta.BAK\" 2>NUL\r\n"
            "IF NOT EXIST \"" + folder + "kesta.exe\" IF NOT EXIST \"" + folder + "kesta.BAK\" GOTO done\r\n"
            "SET /A tries+=1\r\n"
            "IF %tries% LSS 5 GOTO retry\r\n"
            ":done\r\n"
            "DEL \"" + folder + "uninstall.bat\"\r\n");
  // A quote would end the quoting and let the rest of the name run as commands.
  EXPECT_THROW(UninstallScriptText("C:/a\" & calc & \"/kesta.exe", "C:/a/uninstall.bat"), Error);
}

TEST(UninstallScript, LauncherNamesOnlyTheScript) {
  // Unlike a batch file, a command line has no "%%" escape, so %PATH% in the folder name would be
  // expanded. The bare name avoids this, but needs the script's folder as the working directory.
  EXPECT_EQ(UninstallLauncherArguments(QStringLiteral("C:/100% Kesta/%PATH%/uninstall-2.bat")),
            "/D /C \"uninstall-2.bat\"");
}

// The script goes into a new file: an existing script or a link in its place is left as it is.
TEST_F(UninstallTest, ScriptNeverWritesThroughAnExistingFileOrLink) {
  const QString folder = dir_.filePath("my apps");
  // The first call takes the plain name and later ones count up from 2. With a link in place of
  // number 3, the next script has to be number 4.
  EXPECT_EQ(WriteUninstallScript(program_), folder + "/uninstall.bat");
  EXPECT_EQ(WriteUninstallScript(program_), folder + "/uninstall-2.bat");
  const QString outside = dir_.filePath("outside.txt");
  QFile target(outside);
  ASSERT_TRUE(target.open(QIODevice::WriteOnly));
  target.write("kept");
  target.close();
  ASSERT_TRUE(QFile::link(outside, folder + "/uninstall-3.bat"));
  const QString script = WriteUninstallScript(program_);
  EXPECT_EQ(script, folder + "/uninstall-4.bat");
  ASSERT_TRUE(target.open(QIODevice::ReadOnly));
  EXPECT_EQ(target.readAll(), "kept");
  QFile written(script);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  // The text names its own file in the last DEL, so it depends on the name that was finally
  // chosen.
  EXPECT_EQ(written.readAll(), UninstallScriptText(program_, script));
}

}  // namespace
}  // namespace kesta
