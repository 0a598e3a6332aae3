#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <iostream>

#include "update/Uninstall.h"

namespace kesta {
namespace {

// A program file and the settings of QSettings("Orlanfield", "Kesta"), both in a temporary folder.
class UninstallTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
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
    ASSERT_TRUE(settings_file_.startsWith(dir_.path()));
    ASSERT_TRUE(QFile::exists(settings_file_));
  }

  QTemporaryDir dir_;
  QString program_;
  QString settings_file_;
};

void PrintError(const QString& message) { std::cerr << message.toStdString() << std::endl; }

TEST_F(UninstallTest, RemovesSettingsAndProgramThenEndsWithExitCodeZero) {
  EXPECT_EXIT(Uninstall(program_, PrintError), ::testing::ExitedWithCode(0), "^$");
  EXPECT_FALSE(QFile::exists(program_));
  EXPECT_FALSE(QFile::exists(settings_file_));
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
  ASSERT_TRUE(QDir().mkpath(settings_file_ + "/blocked"));
  EXPECT_EXIT(Uninstall(program_, PrintError), ::testing::ExitedWithCode(0), "^Error uninstalling from Registry\n$");
  EXPECT_FALSE(QFile::exists(program_));
}

TEST_F(UninstallTest, ProgramThatCannotBeRemovedKeepsRunning) {
  QStringList errors;
  Uninstall(dir_.filePath("my apps/missing"), [&](const QString& message) { errors << message; });
  EXPECT_EQ(errors, QStringList{kUninstallExecutableErrorText});
  EXPECT_FALSE(QFile::exists(settings_file_));
  EXPECT_TRUE(QFile::exists(program_));
}

TEST(UninstallScript, QuotesPathsAndDoublesPercentSigns) {
  const QByteArray text = UninstallScriptText(QStringLiteral("C:\\Program Files\\100% Kesta\\kesta.exe"),
                                              QStringLiteral("C:\\Program Files\\100% Kesta\\uninstall.bat"));
  EXPECT_EQ(text,
            "@ECHO OFF\r\n"
            "CHCP 65001 >NUL\r\n"
            "PING 127.0.0.1 -n 2 >NUL\r\n"
            "DEL \"C:\\Program Files\\100%% Kesta\\kesta.exe\"\r\n"
            "DEL \"C:\\Program Files\\100%% Kesta\\uninstall.bat\"\r\n");
}

}  // namespace
}  // namespace kesta
