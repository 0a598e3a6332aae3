#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "TestHttpServer.h"
#include "UpdateFixtures.h"
#include "core/Error.h"
#include "update/HttpClient.h"
#include "update/ProgramInstall.h"
#include "update/ProgramRestart.h"
#include "update/ProgramVersionCheck.h"
#include "update/SelfUpdater.h"

namespace kesta {
namespace {

using testing::FakeProgram;
using testing::SignBytes;
using testing::TestHttpServer;
using Behaviour = TestHttpServer::Behaviour;

const QByteArray kOldProgram = FakeProgram("1.0.0.9", "old");
const QByteArray kNewProgram = FakeProgram("1.0.1.0", "new");
const QByteArray kOlderBackup = "#!/bin/sh\necho older\n";
const QString kVersion = QStringLiteral("1.0.1.0");
const QString kName = QStringLiteral("kesta 1.0.1.0 #1");
const QString kUrlPath = QStringLiteral("/kesta/updates/kesta%201.0.1.0%20%231");
// The key the tests' server signs with and the updater checks against.
const UpdateKeyPair kPublisher = MakeUpdateKeyPair();

QByteArray Sign(const QByteArray& bytes, const QString& version = kVersion, const QString& name = kName,
                std::string_view target = RunningBuildTarget(), const UpdateKeyPair& key = kPublisher) {
  return SignBytes(key, version, name, bytes, target);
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
    http_.SetStallTimeout(2000);
    QObject::connect(&updater_, &SelfUpdater::DownloadFailed, [&](const QString& r) { outcome_ = "download failed: " + r; });
    QObject::connect(&updater_, &SelfUpdater::Refused, [&](UpdateRefusal why, const QString& r) {
      outcome_ = QStringLiteral("refused %1: ").arg(int(why)) + r;
    });
    QObject::connect(&updater_, &SelfUpdater::InstallFailed, [&](const QString& r) { outcome_ = "install failed: " + r; });
    QObject::connect(&updater_, &SelfUpdater::Cancelled, [&] { outcome_ = "cancelled"; });
    QObject::connect(&updater_, &SelfUpdater::Updated,
                     [&](const QString& v, const QString& p) { outcome_ = "updated " + v + (p == program_ ? "" : " ?"); });
  }

  void StartUpdate() {
    outcome_.clear();
    updater_.Update(QUrl(server_.BaseUrl()), kVersion, kName, program_, QString::fromStdString(kPublisher.public_key_hex));
  }

  // Runs one update against the server and returns the signal that ended it.
  QString RunUpdate() {
    StartUpdate();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !outcome_.isEmpty(); }, 20000));
    EXPECT_FALSE(updater_.Busy());
    return outcome_;
  }

  void Serve(const QByteArray& program, const QByteArray& signature) {
    server_.Set(kUrlPath, program);
    server_.Set(kUrlPath + ".sig", signature);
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
  HttpClient http_;
  SelfUpdater updater_{http_};
  QString outcome_;
};

TEST_F(SelfUpdaterTest, ValidUpdateReplacesProgramKeepsBackupAndStarts) {
  Write(dir_.filePath("kesta.BAK"), kOlderBackup);
  Serve(kNewProgram, Sign(kNewProgram));
  EXPECT_EQ(RunUpdate(), "updated 1.0.1.0");
  EXPECT_EQ(Files(), (QMap<QString, QByteArray>{{"kesta", kNewProgram}, {"kesta.BAK", kOldProgram}}));
  EXPECT_TRUE(QFileInfo(program_).isExecutable());
  ASSERT_TRUE(StartProgram(program_));
  QFile started(dir_.filePath("started"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return started.size() > 0; }, 10000));
  ASSERT_TRUE(started.open(QIODevice::ReadOnly));
  EXPECT_EQ(started.readAll(), "new\n");
}

// After an update the running program is the backup: a second update in the
// same run must not delete it, and a failed start puts it back in place.
TEST_F(SelfUpdaterTest, RunningProgramIsNeverDeletedAndCanBeRestored) {
  Serve(kNewProgram, Sign(kNewProgram));
  ASSERT_EQ(RunUpdate(), "updated 1.0.1.0");
  EXPECT_TRUE(RunUpdate().startsWith("install failed: Kesta was updated already"));
  EXPECT_EQ(Files(), (QMap<QString, QByteArray>{{"kesta", kNewProgram}, {"kesta.BAK", kOldProgram}}));
  updater_.RestorePrevious();
  EXPECT_EQ(Files(), (QMap<QString, QByteArray>{{"kesta", kOldProgram}}));
  EXPECT_TRUE(QFileInfo(program_).isExecutable());
}

struct RefusedCase {
  const char* name;
  TestHttpServer::Answer program;
  TestHttpServer::Answer signature;  // status 0: not served
  const char* outcome;               // how the outcome text begins
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class RefusedUpdateTest : public SelfUpdaterTest, public ::testing::WithParamInterface<RefusedCase> {};

// Whatever goes wrong before the new program is in place, the folder stays as it was.
TEST_P(RefusedUpdateTest, LeavesProgramAndBackupUntouched) {
  Write(dir_.filePath("kesta.BAK"), kOlderBackup);
  server_.Set(kUrlPath, GetParam().program);
  if (GetParam().signature.status != 0) {
    server_.Set(kUrlPath + ".sig", GetParam().signature);
  }
  EXPECT_TRUE(RunUpdate().startsWith(GetParam().outcome)) << outcome_.toStdString();
  EXPECT_EQ(Files(), (QMap<QString, QByteArray>{{"kesta", kOldProgram}, {"kesta.BAK", kOlderBackup}}));
}

QByteArray Flipped(QByteArray bytes) {
  bytes[3] = char(bytes[3] ^ 0x20);
  return bytes;
}

const QByteArray kAnswersNoVersion = FakeProgram("'<b>new</b>'", "new");
const QByteArray kFailingProgram = "#!/bin/sh\nexit 3\n";
const QByteArray kNotAProgram = QByteArray("MZ\x90\x00 a program for another system", 34);

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedUpdateTest,
    ::testing::Values(
        RefusedCase{"FlippedByte", {200, Flipped(kNewProgram)}, {200, Sign(kNewProgram)}, "refused 0"},
        RefusedCase{"SignatureForAnotherVersion", {200, kNewProgram}, {200, Sign(kNewProgram, "1.0.0.10")}, "refused 0"},
        RefusedCase{"SignatureForAnotherName", {200, kNewProgram}, {200, Sign(kNewProgram, kVersion, "kesta")}, "refused 0"},
        RefusedCase{"AnotherKey", {200, kNewProgram}, {200, Sign(kNewProgram, kVersion, kName, RunningBuildTarget(), MakeUpdateKeyPair())}, "refused 0"},
        RefusedCase{"SignedForAnotherSystem", {200, kNotAProgram}, {200, Sign(kNotAProgram, kVersion, kName, "windows-x86_64")}, "refused 1"},
        RefusedCase{"AnswersNoVersion", {200, kAnswersNoVersion}, {200, Sign(kAnswersNoVersion)}, "refused 2"},
        RefusedCase{"FailsToRun", {200, kFailingProgram}, {200, Sign(kFailingProgram)}, "refused 2"},
        RefusedCase{"MissingSignature", {200, kNewProgram}, {0, {}}, "download failed"},
        RefusedCase{"TransferCutShort", {200, kNewProgram, Behaviour::CutShort}, {200, Sign(kNewProgram)}, "download failed"},
        RefusedCase{"ProgramNotFound", {404, "<html>Not Found</html>"}, {200, Sign(kNewProgram)}, "download failed"},
        RefusedCase{"SignatureNeverArrives", {200, kNewProgram}, {200, Sign(kNewProgram), Behaviour::Silent}, "download failed"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SelfUpdaterTest, CancelStopsTheDownloadAndLeavesNothing) {
  server_.Set(kUrlPath, {200, kNewProgram, Behaviour::Trickle});
  server_.Set(kUrlPath + ".sig", Sign(kNewProgram));
  StartUpdate();
  // Cancelled once part of the program has arrived in its temporary file.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Files().size() == 2; }, 10000));
  updater_.Cancel();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !outcome_.isEmpty(); }, 5000));
  EXPECT_EQ(outcome_, "cancelled");
  EXPECT_FALSE(updater_.Busy());
  EXPECT_EQ(Files(), (QMap<QString, QByteArray>{{"kesta", kOldProgram}}));
}

TEST_F(SelfUpdaterTest, FailureAfterBackupRestoresTheProgram) {
  Write(dir_.filePath("kesta.BAK"), kOlderBackup);
  Write(dir_.filePath("kesta.staged.new"), kNewProgram);
  // The staged new file disappears between the backup and the last rename.
  auto remove_staged = [this] { QFile::remove(dir_.filePath("kesta.staged.new")); };
  try {
    InstallProgram(program_, dir_.filePath("kesta.staged.new"), remove_staged);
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
  Write(dir_.filePath("kesta.staged.new"), kNewProgram);
  EXPECT_THROW(InstallProgram(folder, dir_.filePath("kesta.staged.new")), Error);
  EXPECT_EQ(Files(), (QMap<QString, QByteArray>{
                         {"kesta", kOldProgram}, {"kesta.exe", "<dir>"}, {"kesta.staged.new", kNewProgram}}));
  EXPECT_TRUE(QFile::exists(folder + "/inside"));
}

TEST(BackupPath, ReplacesOrAddsTheExtension) {
  EXPECT_EQ(BackupPathFor("/opt/my apps/kesta.exe"), "/opt/my apps/kesta.BAK");
  EXPECT_EQ(BackupPathFor("/opt/kesta"), "/opt/kesta.BAK");
  EXPECT_EQ(BackupPathFor("/opt/kesta.1.0.exe"), "/opt/kesta.1.0.BAK");
  EXPECT_EQ(BackupPathFor("/opt/v1.2/kesta"), "/opt/v1.2/kesta.BAK");
}

// The trial run: its answer, its exit code and its time limit.
TEST(VersionCheck, WantsAVersionInTime) {
  QTemporaryDir dir;
  const struct {
    const char* name;
    QByteArray program;
    bool passes;
  } cases[] = {
      {"answers", FakeProgram("1.0.1.0", "x"), true},
      {"answers with its name", "#!/bin/sh\necho 'Kesta Video Indexer 1.0.1.0'\necho more\n", true},
      {"answers an older version", FakeProgram("1.0.0.9", "x"), true},
      {"answers markup", FakeProgram("'<b>1.0</b>'", "x"), false},
      {"answers nothing", "#!/bin/sh\nexit 0\n", false},
      {"fails", "#!/bin/sh\necho 1.0.1.0\nexit 1\n", false},
      {"too slow", "#!/bin/sh\nsleep 5\necho 1.0.1.0\n", false},
      {"not a program", "MZ\x90", false},
  };
  for (const auto& c : cases) {
    const QString path = dir.filePath(c.name);
    Write(path, c.program);
    bool done = false;
    QString failure;
    QObject context;
    StartVersionCheck(path, &context, [&](const QString& f) { done = true; failure = f; }, 1000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 10000)) << c.name;
    EXPECT_EQ(failure.isEmpty(), c.passes) << c.name << ": " << failure.toStdString();
  }
}

}  // namespace
}  // namespace kesta
