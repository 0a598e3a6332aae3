#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <span>

#include "TestHttpServer.h"
#include "core/Error.h"
#include "update/HttpClient.h"
#include "update/ProgramInstall.h"
#include "update/ProgramRestart.h"
#include "update/SelfUpdater.h"
#include "update/UpdateSignature.h"

namespace kesta {
namespace {

using testing::TestHttpServer;
using Behaviour = TestHttpServer::Behaviour;

const QByteArray kOldProgram = "#!/bin/sh\necho old > \"$(dirname \"$0\")/started\"\n";
const QByteArray kNewProgram = "#!/bin/sh\necho new > \"$(dirname \"$0\")/started\"\n";
const QByteArray kOlderBackup = "#!/bin/sh\necho older\n";
const QString kVersion = QStringLiteral("1.0.1.0");
const QString kName = QStringLiteral("kesta 1.0.1.0 #1.exe");
const QString kUrlPath = QStringLiteral("/kesta/updates/kesta%201.0.1.0%20%231.exe");
// The key the tests' server signs with and the updater checks against.
const UpdateKeyPair kPublisher = MakeUpdateKeyPair();

QByteArray Sign(const UpdateKeyPair& key, const QString& version, const QString& name, const QByteArray& bytes) {
  return QByteArray::fromStdString(
      SignUpdate(key.secret_key_hex, version.toStdString(), name.toStdString(),
                 std::span(reinterpret_cast<const unsigned char*>(bytes.constData()), std::size_t(bytes.size()))));
}

void Write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  file.close();
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
}

class SelfUpdaterTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    program_ = dir_.filePath("kesta");
    Write(program_, kOldProgram);
  }

  // Runs one update against the server and returns the signal that ended it.
  QString RunUpdate() {
    HttpClient http;
    http.SetStallTimeout(2000);
    SelfUpdater updater(http);
    QString outcome;
    QObject::connect(&updater, &SelfUpdater::DownloadFailed, [&](const QString& r) { outcome = "download failed: " + r; });
    QObject::connect(&updater, &SelfUpdater::InstallFailed, [&](const QString& r) { outcome = "install failed: " + r; });
    QObject::connect(&updater, &SelfUpdater::Updated,
                     [&](const QString& v, const QString& p) { outcome = "updated " + v + (p == program_ ? "" : " ?"); });
    updater.Update(QUrl(server_.BaseUrl()), kVersion, kName, program_, QString::fromStdString(key_.public_key_hex));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !outcome.isEmpty(); }, 10000));
    EXPECT_FALSE(updater.Busy());
    return outcome;
  }

  // Every file in the program's folder with its contents.
  QMap<QString, QByteArray> Files() const {
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(dir_.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
      QFile file(dir_.filePath(name));
      files[name] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<dir>");
    }
    return files;
  }

  QTemporaryDir dir_;
  QString program_;
  TestHttpServer server_;
  const UpdateKeyPair& key_ = kPublisher;
};

TEST_F(SelfUpdaterTest, ValidSignatureReplacesProgramKeepsBackupAndStarts) {
  server_.Set(kUrlPath, kNewProgram);
  server_.Set(kUrlPath + ".sig", Sign(key_, kVersion, kName, kNewProgram));
  EXPECT_EQ(RunUpdate(), "updated 1.0.1.0");
  EXPECT_EQ(Files(), (QMap<QString, QByteArray>{{"kesta", kNewProgram}, {"kesta.BAK", kOldProgram}}));
  EXPECT_TRUE(QFileInfo(program_).isExecutable());
  ASSERT_TRUE(StartProgram(program_));
  QFile started(dir_.filePath("started"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return started.size() > 0; }, 10000));
  ASSERT_TRUE(started.open(QIODevice::ReadOnly));
  EXPECT_EQ(started.readAll(), "new\n");
}

TEST_F(SelfUpdaterTest, SecondUpdateReplacesTheBackup) {
  Write(dir_.filePath("kesta.BAK"), kOlderBackup);
  server_.Set(kUrlPath, kNewProgram);
  server_.Set(kUrlPath + ".sig", Sign(key_, kVersion, kName, kNewProgram));
  EXPECT_EQ(RunUpdate(), "updated 1.0.1.0");
  EXPECT_EQ(Files(), (QMap<QString, QByteArray>{{"kesta", kNewProgram}, {"kesta.BAK", kOldProgram}}));
}

struct RefusedCase {
  const char* name;
  TestHttpServer::Answer program;
  TestHttpServer::Answer signature;  // status 0: not served
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class RefusedUpdateTest : public SelfUpdaterTest, public ::testing::WithParamInterface<RefusedCase> {};

// Whatever goes wrong before the signature is confirmed, the folder stays as it was.
TEST_P(RefusedUpdateTest, LeavesProgramAndBackupUntouched) {
  Write(dir_.filePath("kesta.BAK"), kOlderBackup);
  server_.Set(kUrlPath, GetParam().program);
  if (GetParam().signature.status != 0) {
    server_.Set(kUrlPath + ".sig", GetParam().signature);
  }
  EXPECT_TRUE(RunUpdate().startsWith("download failed"));
  EXPECT_EQ(Files(), (QMap<QString, QByteArray>{{"kesta", kOldProgram}, {"kesta.BAK", kOlderBackup}}));
}

QByteArray Flipped(QByteArray bytes) {
  bytes[3] = char(bytes[3] ^ 0x20);
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedUpdateTest,
    ::testing::Values(
        RefusedCase{"FlippedByte", {200, Flipped(kNewProgram)}, {200, Sign(kPublisher, kVersion, kName, kNewProgram)}},
        RefusedCase{"SignatureForAnotherVersion", {200, kNewProgram}, {200, Sign(kPublisher, "1.0.0.10", kName, kNewProgram)}},
        RefusedCase{"SignatureForAnotherName", {200, kNewProgram}, {200, Sign(kPublisher, kVersion, "kesta.exe", kNewProgram)}},
        RefusedCase{"MissingSignature", {200, kNewProgram}, {0, {}}},
        RefusedCase{"TransferCutShort", {200, kNewProgram, Behaviour::CutShort}, {200, Sign(kPublisher, kVersion, kName, kNewProgram)}},
        RefusedCase{"ProgramNotFound", {404, "<html>Not Found</html>"}, {200, Sign(kPublisher, kVersion, kName, kNewProgram)}},
        RefusedCase{"SignatureNeverArrives", {200, kNewProgram}, {200, Sign(kPublisher, kVersion, kName, kNewProgram), Behaviour::Silent}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SelfUpdaterTest, FailureAfterBackupRestoresTheProgram) {
  Write(dir_.filePath("kesta.BAK"), kOlderBackup);
  // The staged new file disappears between the backup and the last rename.
  auto remove_staged = [this] {
    for (const QString& name : QDir(dir_.path()).entryList({"*.new"}, QDir::Files)) {
      QFile::remove(dir_.filePath(name));
    }
  };
  try {
    InstallProgram(program_, kNewProgram, remove_staged);
    ADD_FAILURE() << "no error";
  } catch (const Error& error) {
    EXPECT_NE(std::string(error.what()).find("the previous program was restored"), std::string::npos) << error.what();
  }
  EXPECT_EQ(Files(), (QMap<QString, QByteArray>{{"kesta", kOldProgram}}));
  EXPECT_TRUE(QFileInfo(program_).isExecutable());
}

TEST_F(SelfUpdaterTest, ProgramPathThatIsADirectoryIsLeftAlone) {
  const QString folder = dir_.filePath("kesta.exe");
  ASSERT_TRUE(QDir(dir_.path()).mkdir("kesta.exe"));
  Write(folder + "/inside", "x");
  EXPECT_THROW(InstallProgram(folder, kNewProgram), Error);
  EXPECT_EQ(Files(), (QMap<QString, QByteArray>{{"kesta", kOldProgram}, {"kesta.exe", "<dir>"}}));
  EXPECT_TRUE(QFile::exists(folder + "/inside"));
}

TEST(BackupPath, ReplacesOrAddsTheExtension) {
  EXPECT_EQ(BackupPathFor("/opt/my apps/kesta.exe"), "/opt/my apps/kesta.BAK");
  EXPECT_EQ(BackupPathFor("/opt/kesta"), "/opt/kesta.BAK");
  EXPECT_EQ(BackupPathFor("/opt/kesta.1.0.exe"), "/opt/kesta.1.0.BAK");
  EXPECT_EQ(BackupPathFor("/opt/v1.2/kesta"), "/opt/v1.2/kesta.BAK");
}

}  // namespace
}  // namespace kesta
