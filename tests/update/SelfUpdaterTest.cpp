/*
 * Runs a program updater against a local HTTP server and checks two things after each run: which
 * signal ended it and which files are left in the program's folder. The fixture turns each ending
 * signal into one line of text, and the tests wait for that text while the event loop drives
 * server, client and updater together. Small shell scripts stand for the old and new programs,
 * signed with a key pair made for the run. Other tests call the install step, the backup name and
 * the trial run directly, or end a separate updater process by a signal to see what it leaves.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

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
using testing::LingeringProgram;
using testing::ProcessIdIn;
using testing::ProcessRunning;
using testing::SignBytes;
using testing::TestHttpServer;
using Behaviour = TestHttpServer::Behaviour;

const QByteArray kOldProgram = FakeProgram("1.0.0.9", "old");
const QByteArray kNewProgram = FakeProgram("1.0.1.0", "new");
// Differs from both programs, so the folder's contents tell whether a backup was kept, replaced or
// removed.
const QByteArray kOlderBackup = "#!/bin/sh\necho older\n";
const QString kVersion = QStringLiteral("1.0.1.0");
const QString kName = QStringLiteral("kesta-1.0.1.0_1");
// The updater is given the server's base URL and kName only, so this path must be the one it
// builds from them. The signature is looked for under the same path with .sig added.
const QString kUrlPath = QStringLiteral("/kesta/updates/kesta-1.0.1.0_1");
// The key the tests' server signs with and the updater checks against.
const UpdateKeyPair kPublisher = MakeUpdateKeyPair();

// The defaults give the signature a valid update needs. A test overrides one argument to get a
// signature that is genuine but made for something else.
QByteArray Sign(const QByteArray& bytes, const QString& version = kVersion, const QString& name = kName,
                std::string_view target = RunningBuildTarget(), const UpdateKeyPair& key = kPublisher) {
  return SignBytes(key, version, name, bytes, target);
}

// Replaces an existing file's contents and makes the file executable, so the updater or a test can
// run it. A failed ASSERT leaves only this helper: the calling test records the failure and goes
// on.
void Write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  // Closed before anyone runs it, as Linux refuses to execute a file that is still open for
  // writing.
  file.close();
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
}

// The connections made in SetUp write how an update ended to outcome_; an empty outcome_ means
// that it is still running. Tests that need to act during an update call StartUpdate and wait
// themselves, the others use RunUpdate.
class SelfUpdaterTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    program_ = dir_.filePath("kesta");
    Write(program_, kOldProgram);
    // Shortened so that a server that falls silent ends the update well within the 20 s RunUpdate
    // waits.
    http_.SetStallTimeout(2000);
    QObject::connect(&updater_, &SelfUpdater::DownloadFailed, [&](const QString& r) { outcome_ = "download failed: " + r; });
    QObject::connect(&updater_, &SelfUpdater::SaveFailed, [&](const QString& r) { outcome_ = "save failed: " + r; });
    QObject::connect(&updater_, &SelfUpdater::Refused, [&](UpdateRefusal why, const QString& r) {
      // The refusal's number becomes part of the text, so a test can tell the reasons apart by a
      // beginning such as "refused 0".
      outcome_ = QStringLiteral("refused %1: ").arg(int(why)) + r;
    });
    QObject::connect(&updater_, &SelfUpdater::InstallFailed, [&](const QString& r) { outcome_ = "install failed: " + r; });
    QObject::connect(&updater_, &SelfUpdater::Cancelled, [&] { outcome_ = "cancelled"; });
    QObject::connect(&updater_, &SelfUpdater::Updated,
                     [&](const QString& v, const QString& p) { outcome_ = "updated " + v + (p == program_ ? "" : " ?"); });
  }

  void StartUpdate() {
    // Cleared before the call, so that an ending reported from within Update is not wiped out.
    outcome_.clear();
    // Size -1 and an empty digest stand for a version file that states neither;
    // StatedSizeAndDigestBoundTheDownload covers stated ones.
    updater_.Update(QUrl(server_.BaseUrl()), kVersion, VersionFileDownload{kName, -1, {}}, program_, QString::fromStdString(kPublisher.public_key_hex));
  }

  // Runs one update against the server and returns the signal that ended it.
  QString RunUpdate() {
    StartUpdate();
    // Waiting here runs the event loop that the server needs in order to answer. After a timeout
    // the text returned is empty, which no caller accepts.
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
    // Hidden entries are listed because the updater's temporary files begin with a dot; without
    // them a left-over would go unnoticed.
    for (const QString& name : QDir(dir_.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
      QFile file(dir_.filePath(name));
      // A directory cannot be opened as a file and shows up as "<dir>", its contents not looked
      // at.
      files[name] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<dir>");
    }
    return files;
  }

  // Members are destroyed in reverse order, so the folder is removed only after the updater and
  // the client are gone.
  QTemporaryDir dir_;
  QString program_;
  TestHttpServer server_;
  HttpClient http_;
  // Takes http_ by its constructor, so http_ has to be declared before it.
  SelfUpdater updater_{http_};
  QString outcome_;
};

TEST_F(SelfUpdaterTest, ValidUpdateReplacesProgramKeepsBackupAndStarts) {
  Write(dir_.filePath("kesta.BAK"), kOlderBackup);
  Serve(kNewProgram, Sign(kNewProgram));
  EXPECT_EQ(RunUpdate(), "updated 1.0.1.0");
  // The older backup is replaced by the program that was just updated. The folder is compared
  // before the new program is started, because that start adds a file of its own.
  EXPECT_EQ(Files(), (QMap<QString, QByteArray>{{"kesta", kNewProgram}, {"kesta.BAK", kOldProgram}}));
  EXPECT_TRUE(QFileInfo(program_).isExecutable());
  ASSERT_TRUE(StartProgram(program_));
  QFile started(dir_.filePath("started"));
  // The program runs as a separate process and writes its file some time after StartProgram has
  // returned.
  EXPECT_TRUE(QTest::qWaitFor([&] { return started.size() > 0; }, 10000));
  ASSERT_TRUE(started.open(QIODevice::ReadOnly));
  EXPECT_EQ(started.readAll(), "new\n");
}

// After an update the running program is the backup: a second update in the
// same run must not delete it, and a failed start puts it back in place.
TEST_F(SelfUpdaterTest, RunningProgramIsNeverDeletedAndCanBeRestored) {
  Serve(kNewProgram, Sign(kNewProgram));
  ASSERT_EQ(RunUpdate(), "updated 1.0.1.0");
  // Installing again would make the new program the backup and so drop the old one, which in real
  // use is the file still running. The updater refuses instead and the folder stays as the first
  // update left it.
  EXPECT_TRUE(RunUpdate().startsWith("install failed: Kesta was updated already"));
  EXPECT_EQ(Files(), (QMap<QString, QByteArray>{{"kesta", kNewProgram}, {"kesta.BAK", kOldProgram}}));
  updater_.RestorePrevious();
  // The backup is moved back rather than copied: it takes the new program's place and no kesta.BAK
  // remains.
  EXPECT_EQ(Files(), (QMap<QString, QByteArray>{{"kesta", kOldProgram}}));
  EXPECT_TRUE(QFileInfo(program_).isExecutable());
}

struct RefusedCase {
  const char* name;
  TestHttpServer::Answer program;
  TestHttpServer::Answer signature;  // status 0: not served
  const char* outcome;               // how the outcome text begins
};

// GoogleTest calls this to print a parameter; it keeps messages to the case's name instead of the
// bytes of both answers.
void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

// Joins the fixture's folder, server and updater with GetParam, so each case starts with fresh
// ones.
class RefusedUpdateTest : public SelfUpdaterTest, public ::testing::WithParamInterface<RefusedCase> {};

// Whatever goes wrong before the new program is in place, the folder stays as it was.
TEST_P(RefusedUpdateTest, LeavesProgramAndBackupUntouched) {
  Write(dir_.filePath("kesta.BAK"), kOlderBackup);
  server_.Set(kUrlPath, GetParam().program);
  if (GetParam().signature.status != 0) {
    server_.Set(kUrlPath + ".sig", GetParam().signature);
  }
  // Only the beginning is compared, so the wording after the kind of failure may change freely.
  EXPECT_TRUE(RunUpdate().startsWith(GetParam().outcome)) << outcome_.toStdString();
  EXPECT_EQ(Files(), (QMap<QString, QByteArray>{{"kesta", kOldProgram}, {"kesta.BAK", kOlderBackup}}));
}

// Works on its own copy and changes one bit, so the length stays the same and only the digest can
// give the change away. Needs at least four bytes.
QByteArray Flipped(QByteArray bytes) {
  bytes[3] = char(bytes[3] ^ 0x20);
  return bytes;
}

const QByteArray kAnswersNoVersion = FakeProgram("'<b>new</b>'", "new");
const QByteArray kFailingProgram = "#!/bin/sh\nexit 3\n";
// The length is given because a conversion from the literal alone would stop at the zero byte
// after three bytes. The 34 bytes are the 33 written characters and the literal's closing zero.
const QByteArray kNotAProgram = QByteArray("MZ\x90\x00 a program for another system", 34);

// Each case spoils one thing in an otherwise good update. The numbers follow the stage that
// refuses: 0 when the signature does not fit the bytes, version, name or key, 1 for a program
// signed for another system, 2 when the trial run fails or gives no version. Names may hold only
// letters and digits here, as they become part of the test names.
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
  // Sent slowly, so there is time to cancel while the download is still under way.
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

// Temporary files that earlier runs left beside the program go at the next
// update; files of any other name, and what a link points to, stay.
TEST_F(SelfUpdaterTest, LeftOversOfEarlierRunsGo) {
  // Near misses of the temporary name, which is .kesta-update- followed by 16 lower-case
  // hexadecimal digits and .part. Each differs in one respect, so a looser pattern would delete
  // one of them.
  const QMap<QString, QByteArray> kept = {
      {"kesta.notes.new", "mine"},  {"kesta.abc123.new", "mine"},
      {".kesta-update-0123456789ABCDEF.part", "mine"},  // upper case is not ours
      {".kesta-update-0123456789abcde.part", "mine"},   // 15 digits
      {".kesta-update-0123456789abcdef.part.txt", "mine"}, {"kesta-update-0123456789abcdef.part", "mine"},
      {"kesta.BAK", "mine"}};
  for (auto file = kept.begin(); file != kept.end(); ++file) {
    Write(dir_.filePath(file.key()), file.value());
  }
  Write(dir_.filePath(".kesta-update-0123456789abcdef.part"), "left by a power cut");
  QTemporaryDir outside;
  Write(outside.filePath("target"), "kept");
  // The link's own name fits the pattern, so the link must go, but removing it must not reach the
  // file it points to.
  ASSERT_TRUE(QFile::link(outside.filePath("target"), dir_.filePath(".kesta-update-fedcba9876543210.part")));
  Serve(kNewProgram, Sign(kNewProgram));
  EXPECT_EQ(RunUpdate(), "updated 1.0.1.0");
  QMap<QString, QByteArray> expected = kept;
  expected["kesta"] = kNewProgram;
  // The one kept name that changes: the install writes its backup over whatever had that name
  // before.
  expected["kesta.BAK"] = kOldProgram;
  EXPECT_EQ(Files(), expected);
  EXPECT_TRUE(QFile::exists(outside.filePath("target")));
}

// A version file that states the release's size and digest: the signature is
// checked over them before the download, and not a byte beyond the size is taken.
TEST_F(SelfUpdaterTest, StatedSizeAndDigestBoundTheDownload) {
  const VersionFileDownload stated{kName, kNewProgram.size(), QString::fromStdString(testing::Sha512Hex(kNewProgram))};
  // Begins with the whole valid program, so cutting the body off at the stated size would leave
  // bytes that pass the signature. The cases below expect a failure instead.
  const QByteArray longer = kNewProgram + QByteArray(300 * 1024, '#');
  const struct {
    const char* name;
    TestHttpServer::Answer program;
    VersionFileDownload download;
    const char* outcome;  // how the outcome text begins
    // False means that the signature alone was enough to refuse, before the program was requested.
    bool downloaded;      // whether the program was asked for
  } cases[] = {
      {"as signed", {200, kNewProgram}, stated, "updated 1.0.1.0", true},
      {"as signed, without a length", {200, kNewProgram, Behaviour::NoLength}, stated, "updated 1.0.1.0", true},
      {"a body beyond the size", {200, longer, Behaviour::NoLength}, stated,
       "download failed: The body is longer than the file's", true},
      // Its many small chunks may be refused first; either way before a byte beyond the size is written.
      {"a chunked body beyond the size", {200, longer, Behaviour::Chunked}, stated, "download failed: The body", true},
      {"another length announced", {200, longer}, stated, "download failed: The server announces", true},
      {"a shorter body", {200, kNewProgram.left(20), Behaviour::NoLength}, stated, "refused 0", true},
      {"a size the signature does not cover", {200, longer}, {kName, longer.size(), stated.Sha512Hex}, "refused 0",
       false},
      {"a digest the signature does not cover", {200, kNewProgram},
       {kName, stated.Size, QString::fromStdString(testing::Sha512Hex(longer))}, "refused 0", false},
  };
  for (const auto& c : cases) {
    // Puts the folder back to one old program, since an earlier case may have installed the new
    // one and left a backup.
    Write(program_, kOldProgram);
    QFile::remove(dir_.filePath("kesta.BAK"));
    // A new updater for each case, because one that has installed an update refuses the next. Only
    // three endings are connected; any other leaves outcome empty and shows as a timeout.
    SelfUpdater updater(http_);
    QString outcome;
    QObject::connect(&updater, &SelfUpdater::DownloadFailed, [&](const QString& r) { outcome = "download failed: " + r; });
    QObject::connect(&updater, &SelfUpdater::Refused, [&](UpdateRefusal why, const QString& r) {
      outcome = QStringLiteral("refused %1: ").arg(int(why)) + r;
    });
    QObject::connect(&updater, &SelfUpdater::Updated, [&](const QString& v) { outcome = "updated " + v; });
    server_.Set(kUrlPath, c.program);
    server_.Set(kUrlPath + ".sig", Sign(kNewProgram));
    // The server's list of requests grows over all cases, so only the difference counts: 2 for
    // signature and program, 1 for the signature alone.
    const qsizetype requests_before = server_.Requests().size();
    updater.Update(QUrl(server_.BaseUrl()), kVersion, c.download, program_,
                   QString::fromStdString(kPublisher.public_key_hex));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !outcome.isEmpty(); }, 20000)) << c.name;
    EXPECT_TRUE(outcome.startsWith(c.outcome)) << c.name << ": " << outcome.toStdString();
    EXPECT_EQ(server_.Requests().size() - requests_before, c.downloaded ? 2 : 1) << c.name;
    EXPECT_EQ(Files().value("kesta"), outcome.startsWith("updated") ? kNewProgram : kOldProgram) << c.name;
    // Two files are the program and its backup, one is the program alone; a temporary file left
    // behind would raise either count.
    EXPECT_EQ(Files().size(), outcome.startsWith("updated") ? 2 : 1) << c.name;
  }
}

// A program that comes in a burst and then trickles ends at the download's
// pace (shortened here), soon after the burst, and leaves nothing.
TEST_F(SelfUpdaterTest, TricklingDownloadEndsAtItsPace) {
  server_.Set(kUrlPath, {200, kNewProgram, Behaviour::BurstThenTrickle});
  server_.Set(kUrlPath + ".sig", Sign(kNewProgram));
  // Set before the update starts.
  updater_.SetProgramLimits({1 << 20, 0, 20, 600});
  QElapsedTimer clock;
  clock.start();
  EXPECT_TRUE(RunUpdate().startsWith("download failed: The transfer ran out of time")) << outcome_.toStdString();
  // Far below the 20 s that RunUpdate would wait, so a download that ends with the right message
  // but late still fails.
  EXPECT_LT(clock.elapsed(), 3000);
  EXPECT_EQ(Files(), (QMap<QString, QByteArray>{{"kesta", kOldProgram}}));
}

// A disk that fills up during the download: the update says it could not be
// saved, with the system's reason, and leaves nothing behind.
TEST_F(SelfUpdaterTest, FullDiskIsASaveFailure) {
  // The padding is a shell comment, so the program remains valid and correctly signed, and only
  // the write limit can end the update.
  const QByteArray large = kNewProgram + "#" + QByteArray(64 * 1024, 'x') + "\n";
  Serve(large, Sign(large));
  QString outcome;
  {
    // Limits files to 16 KiB, less than the 64 KiB of padding alone, so writing fails partway. The
    // block ends the limit before the checks that follow.
    const testing::FileSizeLimit full_disk(16 * 1024);
    outcome = RunUpdate();
  }
  EXPECT_EQ(outcome, "save failed: File too large");
  EXPECT_EQ(Files(), (QMap<QString, QByteArray>{{"kesta", kOldProgram}}));
}

// Cancel during the trial run ends the new program and all it started.
TEST_F(SelfUpdaterTest, CancelDuringTheTrialEndsItsWholeGroup) {
  // The process id goes to a folder of its own, so it does not appear in what Files returns.
  QTemporaryDir trial;
  const QString pid_file = trial.filePath("pid");
  // Given no answer to print, the program keeps the trial run waiting and so leaves time to cancel
  // it. It also starts a background process and records that process's id.
  const QByteArray lingering = LingeringProgram(pid_file, {});
  Serve(lingering, Sign(lingering));
  StartUpdate();
  // An id in the file shows that the download is over and the trial run has begun.
  ASSERT_TRUE(QTest::qWaitFor([&] { return ProcessIdIn(pid_file) > 0; }, 10000));
  const qint64 background = ProcessIdIn(pid_file);
  ASSERT_TRUE(ProcessRunning(background));
  updater_.Cancel();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !outcome_.isEmpty(); }, 5000));
  EXPECT_EQ(outcome_, "cancelled");
  // Polled, since a process that was told to end may take a moment to disappear.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !ProcessRunning(background); }, 3000));
  EXPECT_EQ(Files(), (QMap<QString, QByteArray>{{"kesta", kOldProgram}}));
}

// However the program ends during an update (Exit ends it at once, as a
// signal does), its temporary file goes and nothing of the trial run stays.
TEST_F(SelfUpdaterTest, EndingTheProgramInAnyPhaseLeavesNothing) {
  // The updater runs in a separate process here, because the signal must not end the test itself.
  // SIGKILL cannot be caught, so in those cases no handler or destructor in the updater gets to
  // clean up.
  QTemporaryDir trial;
  const QString pid_file = trial.filePath("pid");
  const QByteArray lingering = LingeringProgram(pid_file, {});
  const struct {
    const char* phase;
    TestHttpServer::Answer program;
    int signal;
  } cases[] = {
      {"download, terminated", {200, kNewProgram, Behaviour::Trickle}, SIGTERM},
      {"download, killed", {200, kNewProgram, Behaviour::Trickle}, SIGKILL},
      {"trial run, terminated", {200, lingering}, SIGTERM},
      {"trial run, killed", {200, lingering}, SIGKILL},
  };
  for (const auto& c : cases) {
    // An id left by the case before would make the wait below succeed before the trial run has
    // started.
    QFile::remove(pid_file);
    server_.Set(kUrlPath, c.program);
    server_.Set(kUrlPath + ".sig", Sign(c.program.body));
    QProcess updater;
    updater.start(QStringLiteral(KESTA_UPDATE_MEMORY_PROBE),
                  {server_.BaseUrl(), kVersion, kName, program_, QString::fromStdString(kPublisher.public_key_hex)});
    ASSERT_TRUE(updater.waitForStarted(10000)) << c.phase;
    // Only the download cases are sent slowly; an answer at normal speed marks a case to be
    // interrupted in its trial run.
    const bool in_trial = c.program.behaviour == Behaviour::Normal;
    // The server runs in this process's event loop while the updater downloads.
    ASSERT_TRUE(QTest::qWaitFor([&] { return in_trial ? ProcessIdIn(pid_file) > 0 : Files().size() == 2; }, 20000))
        << c.phase;
    // Has a meaning only in the trial cases; the download cases start no background process and do
    // not use it.
    const qint64 background = ProcessIdIn(pid_file);
    ::kill(static_cast<pid_t>(updater.processId()), c.signal);
    ASSERT_TRUE(updater.waitForFinished(5000)) << c.phase;
    // Allows for a temporary file that disappears shortly after the process has ended.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Files().size() == 1; }, 3000)) << c.phase;
    EXPECT_EQ(Files(), (QMap<QString, QByteArray>{{"kesta", kOldProgram}})) << c.phase;
    if (in_trial) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return !ProcessRunning(background); }, 3000)) << c.phase;
    }
  }
}

// Drives the install step directly, with a function that it calls at the critical moment to make
// the last rename fail.
TEST_F(SelfUpdaterTest, FailureAfterBackupRestoresTheProgram) {
  Write(dir_.filePath("kesta.BAK"), kOlderBackup);
  Write(dir_.filePath("kesta.staged.new"), kNewProgram);
  // The staged new file disappears between the backup and the last rename.
  auto remove_staged = [this] { QFile::remove(dir_.filePath("kesta.staged.new")); };
  try {
    InstallProgram(program_, dir_.filePath("kesta.staged.new"), remove_staged);
    ADD_FAILURE() << "no error";
  } catch (const Error& error) {
    // The message has to tell the user that the old program is back in place, not only that the
    // install failed.
    EXPECT_NE(std::string(error.what()).find("the previous program was restored"), std::string::npos) << error.what();
  }
  // The older backup is lost even so: the current program had already taken its name, and was then
  // moved back from there.
  EXPECT_EQ(Files(), (QMap<QString, QByteArray>{{"kesta", kOldProgram}}));
  EXPECT_TRUE(QFileInfo(program_).isExecutable());
}

TEST_F(SelfUpdaterTest, ProgramPathThatIsADirectoryIsLeftAlone) {
  const QString folder = dir_.filePath("kesta.exe");
  ASSERT_TRUE(QDir(dir_.path()).mkdir("kesta.exe"));
  Write(folder + "/inside", "x");
  Write(dir_.filePath("kesta.staged.new"), kNewProgram);
  EXPECT_THROW(InstallProgram(folder, dir_.filePath("kesta.staged.new")), Error);
  // The refusal comes before anything is moved: the new file is still in place and no backup has
  // appeared.
  EXPECT_EQ(Files(), (QMap<QString, QByteArray>{
                         {"kesta", kOldProgram}, {"kesta.exe", "<dir>"}, {"kesta.staged.new", kNewProgram}}));
  // Checked separately, as Files does not look into folders.
  EXPECT_TRUE(QFile::exists(folder + "/inside"));
}

// Only the last extension of the file name is replaced, so kesta.1.0.exe keeps its 1.0. The dot in
// the folder v1.2 does not count, and kesta in it just gets .BAK added.
TEST(BackupPath, ReplacesOrAddsTheExtension) {
  EXPECT_EQ(BackupPathFor("/opt/my apps/kesta.exe"), "/opt/my apps/kesta.BAK");
  EXPECT_EQ(BackupPathFor("/opt/kesta"), "/opt/kesta.BAK");
  EXPECT_EQ(BackupPathFor("/opt/kesta.1.0.exe"), "/opt/kesta.1.0.BAK");
  EXPECT_EQ(BackupPathFor("/opt/v1.2/kesta"), "/opt/v1.2/kesta.BAK");
}

// The trial run: its answer, its exit code and its time limit.
TEST(VersionCheck, WantsAVersionInTime) {
  QTemporaryDir dir;
  // Any version will do, even an older one, as the signature already covers which version it is. A
  // right answer does not help if the exit code is not 0 or the answer comes too late.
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
      {"answers, leaving a process behind", LingeringProgram(dir.filePath("answers.pid"), "1.0.1.0"), true},
      {"never answers, a process beside it", LingeringProgram(dir.filePath("never.pid"), {}), false},
  };
  for (const auto& c : cases) {
    // The case names serve as file names, so most of the paths contain spaces and the check has to
    // cope with them.
    const QString path = dir.filePath(c.name);
    Write(path, c.program);
    bool done = false;
    QString failure;
    QObject context;
    // An empty text reports success. The limit of 1000 ms is what the script that sleeps for 5 s
    // exceeds, while the wait below leaves ample time for the callback.
    StartVersionCheck(path, &context, [&](const QString& f) { done = true; failure = f; }, 1000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 10000)) << c.name;
    EXPECT_EQ(failure.isEmpty(), c.passes) << c.name << ": " << failure.toStdString();
  }
  // The whole process group ends with the check, whatever it started.
  for (const char* pid_file : {"answers.pid", "never.pid"}) {
    const qint64 background = ProcessIdIn(dir.filePath(pid_file));
    // Without a recorded id the check below would prove nothing.
    ASSERT_GT(background, 0) << pid_file;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ProcessRunning(background); }, 3000)) << pid_file;
  }
}

}  // namespace
}  // namespace kesta
