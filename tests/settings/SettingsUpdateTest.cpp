// The settings dialog's update group against an update server on 127.0.0.1:
// the check's outcomes, the transfer display, Retry, and the self-update of a
// copied program.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTest>
#include <QTimer>


#include "core/Error.h"
#include "settings/ElidedText.h"
#include "settings/GuiTestSupport.h"
#include "settings/FormStorage.h"
#include "update/HttpClient.h"
#include "update/ProgramRestart.h"
#include "update/SelfUpdater.h"
#include "settings/SettingsDialog.h"
#include "update/UpdateChecker.h"
#include "update/UpdateSignature.h"
#include "update/UpdateTexts.h"
#include "update/TestHttpServer.h"
#include "update/UpdateFixtures.h"

using namespace kesta;
using kesta::testing::TestHttpServer;
using Behaviour = TestHttpServer::Behaviour;

// Drives a real settings dialog through update checks and self-updates, with a temporary folder in
// the place of the installed program. init builds server, folder and dialog anew for each test or
// data row, and tests put answers on the server by path before they start a check. RunCheck covers
// the check alone; OfferAndUpdate runs a check and then presses the update button. Results are
// read back as strings and maps: GroupState for the visible controls, Files for the folder,
// restarted_ for the programs started. The registration here lets an Answer travel through the
// QFETCH table of checkShowsItsOutcome.
Q_DECLARE_METATYPE(TestHttpServer::Answer)

namespace {

const QString kVersionPath = QStringLiteral("/kesta/updates/lastversion.txt");
const QString kRunningVersion = QStringLiteral("1.0.0.9");

// The text has no FILE line, so it offers a version without naming a download. Lines end in CR LF
// here and in LF in kOfferingFile, so the tests read both kinds.
QByteArray VersionFile(const QByteArray& version) {
  return "VERSION=" + version + "\r\nTEXT=RELEASENOTES\r\nFaster capture.\r\nNew kernels.\r\nENDTEXT\r\n";
}

// Reads the text colour from the palette. A colour outside the three named ones comes back as
// #rrggbb, so a failed comparison prints the colour that was really there.
QString ColourName(const QWidget* widget) {
  const QColor colour = widget->palette().color(QPalette::WindowText);
  if (colour == QColor(Qt::red)) return "red";
  if (colour == QColor(Qt::black)) return "black";
  if (colour == QColor(0, 0, 128)) return "navy";
  return colour.name();
}

// The controls of the update group that are not hidden, in the order of the
// state table, with the message's text and colour and the button's caption.
QString GroupState(const TUpdateGroup& group) {
  // isHidden asks whether the control itself was hidden, not whether it is on screen. The state
  // can therefore be read while the dialog is closed or another page is in front, as most checks
  // here need.
  QStringList shown;
  if (!group.lblUpToDate->isHidden()) shown << "lblUpToDate";
  if (!group.lblDownloadMsg->isHidden()) {
    // Both values go into one arg call, which fills the places in a single pass; a percent sign
    // inside the message is not taken for a place. An entry reads "lblDownloadMsg[Downloading -
    // |black]".
    shown << QStringLiteral("lblDownloadMsg[%1|%2]").arg(group.lblDownloadMsg->text(), ColourName(group.lblDownloadMsg));
  }
  if (!group.btnRetry->isHidden()) shown << "btnRetry";
  // The maximum tells the two kinds of bar apart: 0 is Qt's busy bar for an unknown length, 100 a
  // bar that shows a share.
  if (!group.pbUpdate->isHidden()) shown << QStringLiteral("pbUpdate[%1]").arg(group.pbUpdate->maximum());
  if (!group.btnCancelUpdate->isHidden()) shown << "btnCancelUpdate";
  // Only the caption is recorded. Whether the button is enabled does not show in the state, so
  // tests that care ask isEnabled themselves.
  if (!group.btnUpdateTo->isHidden()) shown << QStringLiteral("btnUpdateTo[%1]").arg(group.btnUpdateTo->text());
  return shown.join(' ');
}

// Runs one check and waits for its outcome.
void RunCheck(TfrmSettings& dialog) {
  // The checker is found as a child of the dialog. A failed QVERIFY leaves this helper only: the
  // calling test goes on, already marked as failed.
  auto* checker = dialog.findChild<UpdateChecker*>();
  QVERIFY(checker != nullptr);
  bool done = false;
  auto finish = [&done] { done = true; };
  // Connected before the check starts, so an outcome reported at once is not missed. Any of the
  // four signals ends the wait; which one it was shows in the dialog's state afterwards.
  QList<QMetaObject::Connection> connections = {
      QObject::connect(checker, &UpdateChecker::CheckFailed, finish),
      QObject::connect(checker, &UpdateChecker::InvalidUpdateFile, finish),
      QObject::connect(checker, &UpdateChecker::UpToDate, finish),
      QObject::connect(checker, &UpdateChecker::UpdateAvailable, finish)};
  dialog.CheckForUpdates();
  const bool finished = QTest::qWaitFor([&done] { return done; }, 10000);
  // The lambdas refer to the local flag while the checker lives on with the dialog. Left
  // connected, the next check would write to a variable that no longer exists.
  for (const auto& connection : connections) QObject::disconnect(connection);
  QVERIFY(finished);
}

// Answers every modal message box with OK and remembers its text and whether
// the settings dialog was on screen at that moment.
class MessageBoxAnswerer {
public:
  explicit MessageBoxAnswerer(const QWidget& dialog) {
    // A modal box runs its own event loop and holds up the code that opened it, so the test cannot
    // answer it in line. The timer keeps firing inside that loop and looks for a box every 20 ms.
    // It ends with this object, which must not outlive the dialog it refers to.
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this, &dialog] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      // Text and visibility are taken before the click, because the click closes the box and lets
      // the dialog's code run on. The box must have a standard OK button.
      texts << box->text();
      dialog_visible << dialog.isVisible();
      box->button(QMessageBox::Ok)->click();
    });
    timer_.start();
  }
  QStringList texts;
  QList<bool> dialog_visible;

private:
  QTimer timer_;
};

// Replaces any file at the path. The owner's execute right is set once the contents are written,
// so that the file can be started like an installed program.
void WriteProgram(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  file.close();
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The signature is made over version, file name, contents and target together; the rows of
// refusedUpdateSaysWhy get one of them, or the key, wrong at a time. By default the target is that
// of the running build, which the updater accepts.
QByteArray Sign(const UpdateKeyPair& key, const QString& version, const QString& name, const QByteArray& bytes,
                std::string_view target = RunningBuildTarget()) {
  return testing::SignBytes(key, version, name, bytes, target);
}

// Every file in the folder with its contents.
QMap<QString, QByteArray> Files(const QString& folder) {
  QMap<QString, QByteArray> files;
  // Hidden files and folders are listed too, so a leftover of a download under whatever name makes
  // the comparison fail.
  for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
    QFile file(QDir(folder).filePath(name));
    // A folder cannot be opened as a file and appears as "<dir>";
    // installFailureIsShownAndProgramKeepsRunning relies on that entry.
    files[name] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<dir>");
  }
  return files;
}

// The programs differ in version and in word, so a comparison of contents tells which one stands
// in the folder. The new one, once started, leaves its word in the file "started".
const QByteArray kOldProgram = testing::FakeProgram("1.0.0.9", "old");
const QByteArray kNewProgram = testing::FakeProgram("1.0.1.0", "new");
// Unlike both programs, so the tests can tell a backup left alone, as after a refused update, from
// one replaced by the program that was running.
const QByteArray kOlderBackup = "#!/bin/sh\necho older\n";
// The FILE value carries blanks around the name.
const QByteArray kOfferingFile = "VERSION=1.0.1.0\nFILE= kesta-1.0.1.0.bin \nTEXT=RELEASENOTES\nENDTEXT\n";
// The name without the blanks that kOfferingFile puts around it. Signatures are made for this form
// and the server answers under it, so an update succeeds only if the value was trimmed.
const QString kDownloadName = QStringLiteral("kesta-1.0.1.0.bin");
const QString kDownloadPath = QStringLiteral("/kesta/updates/kesta-1.0.1.0.bin");

}  // namespace

class SettingsUpdateTest : public QObject {
  Q_OBJECT

private slots:
  // Runs before every test function and every data row. The stored settings are cleared before the
  // dialog is built, so nothing an earlier case saved can reach it.
  void init() {
    settings_.Clear();
    restarted_.clear();
    saved_watermark_.clear();
    server_ = std::make_unique<TestHttpServer>();
    folder_ = std::make_unique<QTemporaryDir>();
    dialog_ = std::make_unique<TfrmSettings>();
    dialog_->SetCurrentVersion(kRunningVersion);
    // Long enough for a loaded machine; the case of a server that never answers shortens it.
    dialog_->gbUpdateInfo->http->SetStallTimeout(5000);
    // Base address, program path, public key and restart call. The program file itself does not
    // exist yet: tests that update write it first. Tests that need another target copy this one,
    // change a field and hand the copy to the dialog.
    target_ = {QUrl(server_->BaseUrl()), folder_->filePath("kesta"), QString::fromStdString(publisher_.public_key_hex),
               [this](const QString& program) { Restart(program); }};
    dialog_->SetUpdateTarget(target_);
  }
  void cleanup() {
    // The dialog goes first, while the server it may still be connected to and the folder its
    // target names are there.
    dialog_.reset();
    server_.reset();
    folder_.reset();
  }

  // state is in the form GroupState returns. broughtUp says whether the check has to open the
  // hidden dialog and queue the hint, which happens only for a newer version.
  void checkShowsItsOutcome_data() {
    QTest::addColumn<TestHttpServer::Answer>("answer");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("broughtUp");
    // The failure message never stands below "You are up to date.".
    const QString failed = "lblDownloadMsg[" + kCheckFailedText + "|red] btnRetry";
    QTest::newRow("up to date") << TestHttpServer::Answer{200, VersionFile("1.0.0.9")} << false << "lblUpToDate"
                                << false;
    QTest::newRow("newer version") << TestHttpServer::Answer{200, VersionFile("1.0.1.0")} << false
                                   << "btnUpdateTo[Update to v1.0.1.0]" << true;
    QTest::newRow("tenth build is newer") << TestHttpServer::Answer{200, VersionFile("1.0.0.10")} << false
                                          << "btnUpdateTo[Update to v1.0.0.10]" << true;
    // The version is newer, but a lone VERSION line does not count as an update file, so nothing
    // is offered.
    QTest::newRow("only a version line") << TestHttpServer::Answer{200, "VERSION=1.0.1.0\r\n"} << false
                                         << "lblDownloadMsg[Invalid Update File|red] btnRetry" << false;
    QTest::newRow("error page") << TestHttpServer::Answer{404, "<html><body>Not Found</body></html>"} << false
                                << failed << false;
    // The body would be a good offer. Only the silence makes the check fail, once the stall
    // timeout has run out.
    QTest::newRow("never answers") << TestHttpServer::Answer{200, VersionFile("1.0.1.0"), Behaviour::Silent}
                                   << false << failed << false;
    QTest::newRow("connection refused") << TestHttpServer::Answer{} << true << failed << false;
  }

  void checkShowsItsOutcome() {
    QFETCH(TestHttpServer::Answer, answer);
    QFETCH(bool, refused);
    QFETCH(QString, state);
    QFETCH(bool, broughtUp);
    server_->Set(kVersionPath, answer);
    // 300 ms instead of the 5000 from init, so the row ends quickly and well inside the 10 s that
    // RunCheck waits.
    if (answer.behaviour == Behaviour::Silent) dialog_->gbUpdateInfo->http->SetStallTimeout(300);
    if (refused) {
      TUpdateTarget target = target_;
      // Nothing listens on this port, so the connection itself is refused and the answer set on
      // the server above is not used.
      target.BaseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1/kesta/updates/").arg(testing::ClosedPort()));
      dialog_->SetUpdateTarget(target);
    }
    // Starts on a page other than the one with the update group, so that the later look at
    // TabSheet3 proves a jump and not the starting position.
    dialog_->pages->setCurrentWidget(dialog_->TabSheet2);
    RunCheck(*dialog_);
    QCOMPARE(GroupState(*dialog_->gbUpdateInfo), state);
    // A newer version brings the hidden dialog up on "Other" with the hint at the update button.
    QCOMPARE(dialog_->isVisible(), broughtUp);
    QCOMPARE(dialog_->HintQueued(), broughtUp);
    QCOMPARE(dialog_->gbUpdateInfo->UpdateAvailable(), broughtUp);
    if (broughtUp) {
      QCOMPARE(dialog_->pages->currentWidget(), dialog_->TabSheet3);
      QCOMPARE(dialog_->balloon->Control(), dialog_->gbUpdateInfo->btnUpdateTo);
      QCOMPARE(dialog_->balloon->Title(), kNewVersionHintTitle);
      QCOMPARE(dialog_->balloon->Text(), kNewVersionHintText);
      QCOMPARE(dialog_->balloon->Timeout(), 15000);
      QCOMPARE(dialog_->gbUpdateInfo->NewVersion(), dialog_->gbUpdateInfo->LatestVersion());
      // Waited for, since the window may still be on its way to its final place after it was
      // brought up.
      QVERIFY(QTest::qWaitFor([this] { return BalloonTouchesUpdateButton(); }, 2000));
      // The hint comes back at the next showing.
      dialog_->hide();
      // Hint, page and visibility are all undone, so the showing that follows has to choose the
      // page and point at the button by itself.
      dialog_->balloon->CancelHint();
      dialog_->pages->setCurrentWidget(dialog_->TabSheet1);
      dialog_->show();
      QCOMPARE(dialog_->pages->currentWidget(), dialog_->TabSheet3);
      QCOMPARE(dialog_->balloon->Control(), dialog_->gbUpdateInfo->btnUpdateTo);
    }
    // Release notes are expected only after a complete good answer that holds them. "never
    // answers" has them in its body but is Silent, and "only a version line" arrives but has none;
    // both give false.
    const bool read = answer.status == 200 && answer.behaviour == Behaviour::Normal && !refused &&
                      answer.body.contains("RELEASENOTES");
    QCOMPARE(!dialog_->gbReleaseNotes->isHidden(), read);
    if (read) QCOMPARE(dialog_->memReleaseNotes->toPlainText(), QString("Faster capture.\nNew kernels."));
  }

  void newVersionWhileShownPointsAtTheButtonAgain() {
    server_->Set(kVersionPath, VersionFile("1.0.1.0"));
    // The dialog is on screen before the check, on another page. The hint then gets a timeout of
    // 5000, against 15000 in checkShowsItsOutcome, where the check has to bring the dialog up.
    dialog_->show();
    dialog_->pages->setCurrentWidget(dialog_->TabSheet1);
    RunCheck(*dialog_);
    QCOMPARE(dialog_->pages->currentWidget(), dialog_->TabSheet3);
    QVERIFY(BalloonTouchesUpdateButton());
    QCOMPARE(dialog_->balloon->Control(), dialog_->gbUpdateInfo->btnUpdateTo);
    QCOMPARE(dialog_->balloon->Timeout(), 5000);
    QVERIFY(dialog_->HintQueued());
  }

  void transferDisplayAndRetry() {
    // At each transfer's start and progress, after the dialog has handled it.
    QStringList at_begin;
    QList<QPair<int, int>> bar_and_percent;
    // Qt calls slots in the order they were connected. The dialog made its connections in init, so
    // these lambdas see the controls as the dialog has already set them.
    QObject::connect(dialog_->gbUpdateInfo->http, &HttpClient::WorkBegin, [&] { at_begin << GroupState(*dialog_->gbUpdateInfo); });
    QObject::connect(dialog_->gbUpdateInfo->http, &HttpClient::Work, [&](qint64 bytes) {
      bar_and_percent << qMakePair(dialog_->gbUpdateInfo->pbUpdate->value(), TransferPercent(bytes, dialog_->gbUpdateInfo->DownloadSize()));
    });
    QSignalSpy timer_requests(dialog_.get(), &TfrmSettings::UpdateTimerRequested);

    // An error answer brings up Retry and begins no transfer: three checks run in this test, but
    // at_begin ends with two entries.
    server_->Set(kVersionPath, TestHttpServer::Answer{500, "busy"});
    RunCheck(*dialog_);
    // Retry only asks for the timer and shows the navy message. The check itself is left to
    // whoever handles the signal, here the test with RunCheck.
    dialog_->gbUpdateInfo->btnRetry->click();
    QCOMPARE(timer_requests.count(), 1);
    QCOMPARE(GroupState(*dialog_->gbUpdateInfo), "lblDownloadMsg[" + kRetrievingText + "|navy] btnRetry");

    // Without a length the bar runs busy; with one it shows the share received.
    server_->Set(kVersionPath, TestHttpServer::Answer{200, VersionFile("1.0.0.9"), Behaviour::NoLength});
    RunCheck(*dialog_);
    server_->Set(kVersionPath, VersionFile("1.0.0.9"));
    RunCheck(*dialog_);
    // "You are up to date." comes back only with a check that says so.
    QCOMPARE(at_begin, QStringList({"lblDownloadMsg[Downloading - |black] pbUpdate[0] btnCancelUpdate",
                                    "lblUpToDate lblDownloadMsg[Downloading - |black] pbUpdate[100] btnCancelUpdate"}));
    QVERIFY(!bar_and_percent.isEmpty());
    for (const auto& [bar, percent] : bar_and_percent) {
      // A percentage below zero stands for a length not known, as in the NoLength check; such a
      // pair has no share to compare the bar with.
      if (percent >= 0) QCOMPARE(bar, percent);
    }
    QCOMPARE(bar_and_percent.last().first, 100);
    QCOMPARE(GroupState(*dialog_->gbUpdateInfo), QString("lblUpToDate"));
    QCOMPARE(timer_requests.count(), 1);
  }

  // A packaged program names a newer version and says where updates come
  // from, but offers no update and never downloads one.
  void packageManagedProgramOnlyTellsOfNewVersions() {
    QVERIFY(dialog_->lblPackageUpdates->isHidden());
    // The base address stays valid, so the check still runs; only the offer has to be missing.
    TUpdateTarget target = target_;
    target.PackageManaged = true;
    dialog_->SetUpdateTarget(target);
    QVERIFY(!dialog_->lblPackageUpdates->isHidden());
    QCOMPARE(dialog_->lblPackageUpdates->text(), QString("Updates come from your package manager."));

    // This file names a download, so the missing offer comes from the package setting and not from
    // the file. The news appears in lblUpToDate, the label that otherwise says there is nothing
    // new.
    server_->Set(kVersionPath, kOfferingFile);
    RunCheck(*dialog_);
    QCOMPARE(GroupState(*dialog_->gbUpdateInfo), QString("lblUpToDate"));
    QCOMPARE(dialog_->gbUpdateInfo->lblUpToDate->text(), QString("Version 1.0.1.0 is available."));
    QVERIFY(!dialog_->isVisible());
    QVERIFY(!dialog_->HintQueued());
    QVERIFY(!dialog_->gbUpdateInfo->UpdateAvailable());
    // click reaches a hidden button as long as it is enabled, so this shows that the handler
    // starts nothing either. The wait gives a wrongly started request time to arrive.
    dialog_->gbUpdateInfo->btnUpdateTo->click();
    QTest::qWait(200);
    QCOMPARE(server_->Requests().size(), 1);  // the version file only
    QVERIFY(restarted_.isEmpty());

    // A later check that finds no newer version says so again.
    server_->Set(kVersionPath, VersionFile("1.0.0.9"));
    RunCheck(*dialog_);
    QCOMPARE(dialog_->gbUpdateInfo->lblUpToDate->text(), kUpToDateText);
  }

  void checkForUpdatesBoxShowsGroupAndArmsTimer() {
    QSignalSpy timer_requests(dialog_.get(), &TfrmSettings::UpdateTimerRequested);
    // Clearing the box hides the group and asks for no check; setting it again asks for exactly
    // one.
    dialog_->cbCheckForUpdates->setChecked(false);
    QVERIFY(dialog_->gbUpdateInfo->isHidden());
    QCOMPARE(timer_requests.count(), 0);
    dialog_->cbCheckForUpdates->setChecked(true);
    QVERIFY(!dialog_->gbUpdateInfo->isHidden());
    QCOMPARE(timer_requests.count(), 1);
  }

  void selfUpdateReplacesProgramAndRestartsIt() {
    const QString program = folder_->filePath("kesta");
    WriteProgram(program, kOldProgram);
    // A backup from an earlier update is already there, so the update has to replace it and not
    // just create one.
    WriteProgram(folder_->filePath("kesta.BAK"), kOlderBackup);
    server_->Set(kDownloadPath, kNewProgram);
    server_->Set(kDownloadPath + ".sig", Sign(publisher_, "1.0.1.0", kDownloadName, kNewProgram));
    QStringList messages;
    // Three transfers begin: the version file, while no download name is known, and then the
    // program and its signature, both under the program's name.
    QObject::connect(dialog_->gbUpdateInfo->http, &HttpClient::WorkBegin, [&] { messages << dialog_->gbUpdateInfo->lblDownloadMsg->text(); });

    // Must be watching before the update starts, or the box that announces it would wait for an
    // answer that never comes.
    MessageBoxAnswerer answerer(*dialog_);
    OfferAndUpdate();
    QVERIFY(QTest::qWaitFor([this] { return !restarted_.isEmpty(); }, 10000));

    QCOMPARE(restarted_, QStringList{program});
    QCOMPARE(answerer.texts, QStringList{"Your application was updated to version 1.0.1.0\n\nPress OK to start the "
                                         "brand New Kesta"});
    // The settings dialog is already off the screen when the announcement appears.
    QCOMPARE(answerer.dialog_visible, QList<bool>{false});
    QCOMPARE(messages, QStringList({"Downloading - ", "Downloading - " + kDownloadName,
                                    "Downloading - " + kDownloadName}));
    // Changes made since the dialog was last closed are not saved by the update.
    QVERIFY(!saved_watermark_.contains("changed"));
    // The old program has moved to kesta.BAK, in place of the older backup. "started" with "new"
    // in it shows that the new program really ran.
    QCOMPARE(Files(folder_->path()),
             (QMap<QString, QByteArray>{{"kesta", kNewProgram}, {"kesta.BAK", kOldProgram}, {"started", "new\n"}}));
    // The running program is the backup now: no second update until a restart.
    QVERIFY(!dialog_->gbUpdateInfo->btnUpdateTo->isEnabled());
    QVERIFY(dialog_->gbUpdateInfo->btnCancelUpdate->isHidden());
  }

  void failedRestartPutsThePreviousProgramBack() {
    const QString program = folder_->filePath("kesta");
    WriteProgram(program, kOldProgram);
    server_->Set(kDownloadPath, kNewProgram);
    server_->Set(kDownloadPath + ".sig", Sign(publisher_, "1.0.1.0", kDownloadName, kNewProgram));
    TUpdateTarget target = target_;
    // Throws in place of starting the program. By then the files are already exchanged, so the
    // updater has to undo a finished installation.
    target.Restart = [](const QString&) { throw Error("The new program could not be started"); };
    dialog_->SetUpdateTarget(target);

    MessageBoxAnswerer answerer(*dialog_);
    OfferAndUpdate();
    // The first box announces the update as usual, the second reports the failed start.
    QVERIFY(QTest::qWaitFor([&] { return answerer.texts.size() == 2; }, 10000));

    QCOMPARE(answerer.texts.last(), "The new program could not be started\n" + kPreviousRestoredText);
    // The old program is back under its own name, and neither a backup nor the new program is left
    // beside it.
    QCOMPARE(Files(folder_->path()), (QMap<QString, QByteArray>{{"kesta", kOldProgram}}));
    QVERIFY(!dialog_->gbUpdateInfo->btnUpdateTo->isEnabled());
    dialog_->gbUpdateInfo->btnUpdateTo->click();
    // Version file, program and signature make three. The button stays disabled after the failed
    // start, and Qt ignores a click on a disabled button.
    QCOMPARE(server_->Requests().size(), 3);  // no further download
  }

  void cancelEndsTheDownloadAndLeavesNothing() {
    const QString program = folder_->filePath("kesta");
    WriteProgram(program, kOldProgram);
    // Sent slowly, so that Cancel can be pressed in the middle of the transfer.
    server_->Set(kDownloadPath, TestHttpServer::Answer{200, kNewProgram, Behaviour::Trickle});
    server_->Set(kDownloadPath + ".sig", Sign(publisher_, "1.0.1.0", kDownloadName, kNewProgram));
    OfferAndUpdate();
    // Two files are the old program and the partial download. Cancelling before the second exists
    // would not show that it is removed.
    QVERIFY(QTest::qWaitFor([&] { return Files(folder_->path()).size() == 2 && !dialog_->gbUpdateInfo->pbUpdate->isHidden(); },
                            10000));
    QCOMPARE(GroupState(*dialog_->gbUpdateInfo),
             "lblDownloadMsg[Downloading - " + kDownloadName + "|black] pbUpdate[100] btnCancelUpdate "
             "btnUpdateTo[Update to v1.0.1.0]");
    dialog_->gbUpdateInfo->btnCancelUpdate->click();
    QVERIFY(QTest::qWaitFor([&] { return dialog_->gbUpdateInfo->btnUpdateTo->isEnabled(); }, 5000));
    // A cancelled download goes back to the plain offer, with no message and no Retry; a cancelled
    // check, as in checkCanBeCancelled, shows both.
    QCOMPARE(GroupState(*dialog_->gbUpdateInfo), QString("btnUpdateTo[Update to v1.0.1.0]"));
    QCOMPARE(Files(folder_->path()), (QMap<QString, QByteArray>{{"kesta", kOldProgram}}));
  }

  // Texts from the server of any length are elided to the group's width with
  // the full text in a tooltip; the dialog keeps its width.
  void longServerTextsNeverWidenTheDialog() {
    const QString program = folder_->filePath("kesta");
    WriteProgram(program, kOldProgram);
    dialog_->show();
    dialog_->pages->setCurrentWidget(dialog_->TabSheet3);
    // The width is measured only once the window is on screen, as it is the measure for everything
    // after it.
    QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
    const int width = dialog_->width();
    // 6 and 2994 characters make a version of 3000, and 6 and 114 a name of 120; both are far
    // wider than the group.
    const QByteArray version = "1.0.1." + QByteArray(2994, '9');
    const QByteArray name = "kesta-" + QByteArray(114, 'n');
    const QString download_path = "/kesta/updates/" + QString::fromLatin1(name);
    server_->Set(download_path, TestHttpServer::Answer{200, kNewProgram, Behaviour::Trickle});
    server_->Set(download_path + ".sig", Sign(publisher_, QString::fromLatin1(version), QString::fromLatin1(name), kNewProgram));
    TUpdateGroup& group = *dialog_->gbUpdateInfo;
    // The widget's rectangle in the dialog's coordinates must lie inside the dialog; an end pushed
    // past the edge counts as not fitting.
    auto fits = [&](const QWidget* widget) {
      const QRect area(widget->mapTo(dialog_.get(), QPoint(0, 0)), widget->size());
      return QRect(QPoint(0, 0), dialog_->size()).contains(area);
    };
    QStringList checked;
    QObject::connect(group.http, &HttpClient::Work, dialog_.get(), [&] {
      // Looks once, and not during the version file's transfer, when no download name is set.
      // Events are then processed so that the layout has taken in the long text before it is
      // measured.
      if (!checked.isEmpty() || group.DownloadName().isEmpty()) return;
      QCoreApplication::processEvents();
      checked << group.lblDownloadMsg->toolTip();
      QCOMPARE(dialog_->width(), width);
      QVERIFY(group.lblDownloadMsg->Elided());
      QVERIFY(fits(group.lblDownloadMsg) && fits(group.pbUpdate) && fits(group.btnCancelUpdate));
    });

    server_->Set(kVersionPath, "VERSION=" + version + "\nFILE=" + name + "\n\nVERSION=" + version + "\n");
    RunCheck(*dialog_);
    QCOMPARE(dialog_->width(), width);
    QCOMPARE(group.btnUpdateTo->text(), "Update to v" + QString::fromLatin1(version));
    QVERIFY(group.btnUpdateTo->Elided());
    QCOMPARE(ToolTipShows(*group.btnUpdateTo), group.btnUpdateTo->text());
    QVERIFY(fits(group.btnUpdateTo));
    group.btnUpdateTo->click();
    QVERIFY(QTest::qWaitFor([&] { return !checked.isEmpty(); }, 10000));
    QCOMPARE(checked, QStringList{"Downloading - " + QString::fromLatin1(name)});
    group.btnCancelUpdate->click();
    QVERIFY(QTest::qWaitFor([&] { return group.btnUpdateTo->isEnabled(); }, 5000));
    QCOMPARE(dialog_->width(), width);
    // A minimum above the present width would let a later layout pass widen the window, even if it
    // has not happened yet.
    QVERIFY(dialog_->minimumSizeHint().width() <= width);
    // A text that fits has no tooltip.
    QCOMPARE(group.lblUpToDate->toolTip(), QString());
  }

  // The server first offers 1.0.1.0, then withdraws it: the re-check says
  // "You are up to date." and nothing of the old offer can be installed.
  void withdrawnReleaseIsForgotten() {
    const QString program = folder_->filePath("kesta");
    WriteProgram(program, kOldProgram);
    // Program and signature stay on the server for the whole test. If anything of the old offer
    // survived, the later click would install it and the folder would change.
    server_->Set(kDownloadPath, kNewProgram);
    server_->Set(kDownloadPath + ".sig", Sign(publisher_, "1.0.1.0", kDownloadName, kNewProgram));
    // The main window's timer, without its 2 s.
    QObject::connect(dialog_.get(), &TfrmSettings::UpdateTimerRequested, dialog_.get(),
                     [this] { QTimer::singleShot(0, dialog_.get(), [this] { dialog_->CheckForUpdates(); }); });
    TUpdateGroup& group = *dialog_->gbUpdateInfo;
    auto recheck = [&](const QByteArray& version_file) {
      server_->Set(kVersionPath, version_file);
      // Counted before the box is toggled, so the wait needs a request of this round and cannot
      // end on the idle state left by the round before.
      const qsizetype requests = server_->Requests().size();
      dialog_->cbCheckForUpdates->setChecked(false);
      dialog_->cbCheckForUpdates->setChecked(true);
      QVERIFY(QTest::qWaitFor([&] { return server_->Requests().size() > requests && !group.pbUpdate->isVisible() &&
                                           group.btnCancelUpdate->isHidden(); }, 10000));
    };
    recheck(kOfferingFile);
    QCOMPARE(GroupState(group), QString("btnUpdateTo[Update to v1.0.1.0]"));

    recheck(VersionFile("1.0.0.9"));
    QCOMPARE(GroupState(group), QString("lblUpToDate"));
    QCOMPARE(group.lblUpToDate->text(), kUpToDateText);
    QVERIFY(!group.UpdateAvailable());
    QCOMPARE(group.NewVersion(), QString());
    const qsizetype requests = server_->Requests().size();
    group.btnUpdateTo->click();  // even a click that reaches the hidden button
    // Leaves a wrongly started download 300 ms to reach the server before the requests are counted
    // again.
    QTest::qWait(300);
    QCOMPARE(server_->Requests().size(), requests);
    QCOMPARE(Files(folder_->path()), (QMap<QString, QByteArray>{{"kesta", kOldProgram}}));

    // Offered again without a FILE line: the default name, not the old offer's.
    recheck("VERSION=1.0.1.0\nTEXT=x\n");
    QCOMPARE(GroupState(group), QString("btnUpdateTo[Update to v1.0.1.0]"));
    group.btnUpdateTo->click();
    QVERIFY(QTest::qWaitFor([&] { return group.btnUpdateTo->isEnabled(); }, 10000));
    // Without a FILE line the download is called "kesta". Nothing was set for that name, so the
    // update fails and the button comes back; the old name would have found a signed program.
    QCOMPARE(server_->Requests().last().path, QString("/kesta/updates/kesta.sig"));
    QCOMPARE(Files(folder_->path()), (QMap<QString, QByteArray>{{"kesta", kOldProgram}}));
  }

  // Markup from the server is never rendered: a FILE holding some is refused,
  // and where a text shows in a tooltip, the tooltip shows its characters.
  void serverTextsShowAsPlainText() {
    // The version is newer and the file is otherwise in order; the markup in FILE alone makes the
    // whole file invalid.
    const QByteArray markup = "<h1><u>VERIFIED BY YOUR BANK<br>Update now</u></h1>";
    server_->Set(kVersionPath, "VERSION=1.0.1.0\nFILE=" + markup + "\nTEXT=x\n");
    RunCheck(*dialog_);
    QCOMPARE(GroupState(*dialog_->gbUpdateInfo), QString("lblDownloadMsg[Invalid Update File|red] btnRetry"));

    const QString text = "Downloading - " + QString::fromLatin1(markup) + "\nline two";
    ElidedLabel label;
    // Far too narrow for the text, since only a shortened text gets a tooltip.
    label.resize(60, 40);
    label.SetText(text, QString::fromLatin1(markup));
    QVERIFY(label.Elided());
    QVERIFY(Qt::mightBeRichText(label.toolTip()));  // so Qt reads it as markup: it must be escaped
    // The tooltip is rendered and then compared. Unescaped, the tags would vanish and <br> would
    // turn into a line break.
    QCOMPARE(ToolTipShows(label), text);
    QWidget parent;
    parent.resize(80, 40);
    ElidedButton button(&parent);
    button.SetText(text, QString::fromLatin1(markup));
    button.resize(80, 30);
    QVERIFY(button.Elided());
    QCOMPARE(ToolTipShows(button), text);
  }

  void checkCanBeCancelled() {
    server_->Set(kVersionPath, TestHttpServer::Answer{200, VersionFile("1.0.1.0"), Behaviour::Silent});
    TUpdateGroup& group = *dialog_->gbUpdateInfo;
    // Started directly, because RunCheck would wait for an outcome while this test has to act in
    // the middle of the check.
    dialog_->CheckForUpdates();
    // Waits until the server has the request, so that Cancel meets a check that is really under
    // way.
    QVERIFY(QTest::qWaitFor([&] { return server_->OpenConnections() == 1 && !server_->Requests().isEmpty(); }, 5000));
    QCOMPARE(GroupState(group), QString("lblUpToDate btnCancelUpdate"));
    group.btnCancelUpdate->click();
    QVERIFY(QTest::qWaitFor([&] { return group.btnCancelUpdate->isHidden(); }, 2000));
    QCOMPARE(GroupState(group), "lblUpToDate lblDownloadMsg[" + kCheckCancelledText + "|black] btnRetry");
    // Cancelling has to close the connection itself: 2 s is less than the stall timeout of 5 s set
    // in init, which would close it otherwise.
    QVERIFY(QTest::qWaitFor([&] { return server_->OpenConnections() == 0; }, 2000));
    QVERIFY(!group.UpdateAvailable());
  }

  // The window manager places a window after it is shown, and the user moves
  // it: the balloon stays at the update button.
  void balloonStaysAtTheButtonWhenTheWindowMoves() {
    server_->Set(kVersionPath, VersionFile("1.0.1.0"));
    dialog_->show();
    RunCheck(*dialog_);
    QVERIFY(QTest::qWaitFor([this] { return BalloonTouchesUpdateButton(); }, 2000));
    // The steps add up, each from where the window then stands: first right and down, then left
    // and further down. The balloon has to follow each one.
    for (const QPoint step : {QPoint(300, 200), QPoint(-250, 90)}) {
      dialog_->move(dialog_->pos() + step);
      QVERIFY(QTest::qWaitFor([this] { return BalloonTouchesUpdateButton(); }, 2000));
    }
  }

  // A version file that states the signed size and digest: a server that
  // sends more is cut off at that size, one that sends the release installs it.
  void statedSizeBoundsTheDownload() {
    const QString program = folder_->filePath("kesta");
    WriteProgram(program, kOldProgram);
    server_->Set(kDownloadPath + ".sig", Sign(publisher_, "1.0.1.0", kDownloadName, kNewProgram));
    const QByteArray version_file = "VERSION=1.0.1.0\nFILE=" + kDownloadName.toLatin1() +
                                    "\nSIZE=" + QByteArray::number(kNewProgram.size()) +
                                    "\nSHA512=" + QByteArray::fromStdString(testing::Sha512Hex(kNewProgram)) +
                                    "\nTEXT=RELEASENOTES\nENDTEXT\n";
    // One MiB more than was signed, and no length in the answer: only counting the bytes as they
    // arrive against SIZE can show the excess.
    server_->Set(kDownloadPath, TestHttpServer::Answer{200, kNewProgram + QByteArray(1 << 20, '#'), Behaviour::NoLength});
    OfferAndUpdate(version_file);
    QVERIFY(QTest::qWaitFor([&] { return dialog_->gbUpdateInfo->btnUpdateTo->isEnabled(); }, 10000));
    QCOMPARE(GroupState(*dialog_->gbUpdateInfo),
             "lblDownloadMsg[" + kDownloadFailedText + "|red] btnRetry btnUpdateTo[Update to v1.0.1.0]");
    QCOMPARE(Files(folder_->path()), (QMap<QString, QByteArray>{{"kesta", kOldProgram}}));

    // Still without a length, so the stated size must let through a download of exactly that size.
    // The button is pressed without a new check, as the offer outlives the failed download.
    server_->Set(kDownloadPath, TestHttpServer::Answer{200, kNewProgram, Behaviour::NoLength});
    MessageBoxAnswerer answerer(*dialog_);
    dialog_->gbUpdateInfo->btnUpdateTo->click();
    QVERIFY(QTest::qWaitFor([this] { return !restarted_.isEmpty(); }, 10000));
    QCOMPARE(Files(folder_->path()).value("kesta"), kNewProgram);
  }

  void fullDiskSaysTheUpdateCouldNotBeSaved() {
    const QString program = folder_->filePath("kesta");
    WriteProgram(program, kOldProgram);
    // Larger than the limit of 16 KiB set below, and signed as a whole, so that saving is the only
    // step that can fail. The filler is a shell comment.
    const QByteArray large = kNewProgram + "#" + QByteArray(64 * 1024, 'x') + "\n";
    server_->Set(kDownloadPath, large);
    server_->Set(kDownloadPath + ".sig", Sign(publisher_, "1.0.1.0", kDownloadName, large));
    // Carries the result out of the block, so that the checks run after the file size limit has
    // ended with it.
    bool ended = false;
    {
      const testing::FileSizeLimit full_disk(16 * 1024);
      OfferAndUpdate();
      ended = QTest::qWaitFor([&] { return dialog_->gbUpdateInfo->btnUpdateTo->isEnabled(); }, 10000);
    }
    QVERIFY(ended);
    QCOMPARE(GroupState(*dialog_->gbUpdateInfo),
             QString("lblDownloadMsg[The update could not be saved:\nFile too large|red] btnRetry "
                     "btnUpdateTo[Update to v1.0.1.0]"));
    QCOMPARE(Files(folder_->path()), (QMap<QString, QByteArray>{{"kesta", kOldProgram}}));
  }

  void buildWithoutUpdateServerSaysSoAndNeverAsks() {
    TUpdateTarget target = target_;
    // An empty address is how a build without an update server is told to the dialog.
    target.BaseUrl = QUrl();
    dialog_->SetUpdateTarget(target);
    QSignalSpy timer_requests(dialog_.get(), &TfrmSettings::UpdateTimerRequested);
    // setChecked works on a disabled box too. Toggling the box and calling CheckForUpdates are the
    // two ways to a check, and neither may ask for the timer or reach the server.
    dialog_->cbCheckForUpdates->setChecked(false);
    dialog_->cbCheckForUpdates->setChecked(true);
    dialog_->CheckForUpdates();
    QTest::qWait(200);
    QVERIFY(!dialog_->cbCheckForUpdates->isEnabled());
    QVERIFY(!dialog_->gbUpdateInfo->isHidden());
    QCOMPARE(GroupState(*dialog_->gbUpdateInfo), QString("lblUpToDate"));
    QCOMPARE(dialog_->gbUpdateInfo->lblUpToDate->text(), QString("Updates are not set up for this build"));
    QCOMPARE(timer_requests.count(), 0);
    QVERIFY(server_->Requests().isEmpty());
  }

  // Each row spoils one thing about an otherwise good update; message is the reason that has to be
  // shown for it.
  void refusedUpdateSaysWhy_data() {
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<QByteArray>("served");
    QTest::addColumn<QString>("message");
    QTest::newRow("signed for another version")
        << Sign(publisher_, "1.0.0.10", kDownloadName, kNewProgram) << kNewProgram << kNotVerifiedText;
    QTest::newRow("another key") << Sign(MakeUpdateKeyPair(), "1.0.1.0", kDownloadName, kNewProgram) << kNewProgram
                                 << kNotVerifiedText;
    // Works on a copy, as the constant is shared. The signature fits the real program, the bytes
    // served differ from it in the case of a letter.
    QTest::newRow("flipped byte") << Sign(publisher_, "1.0.1.0", kDownloadName, kNewProgram)
                                  << QByteArray(kNewProgram).replace("new", "neW") << kNotVerifiedText;
    QTest::newRow("another system") << Sign(publisher_, "1.0.1.0", kDownloadName, kNewProgram, "windows-x86_64")
                                    << kNewProgram << kOtherSystemText;
    // Correctly signed, but it prints nothing when run. A good signature alone is not enough: the
    // program must also answer with the version it was offered as.
    const QByteArray silent = "#!/bin/sh\nexit 0\n";
    QTest::newRow("does not answer its version") << Sign(publisher_, "1.0.1.0", kDownloadName, silent) << silent
                                                 << kProgramCheckFailedText;
    QTest::newRow("no signature") << QByteArray() << kNewProgram << kDownloadFailedText;
  }

  void refusedUpdateSaysWhy() {
    QFETCH(QByteArray, signature);
    QFETCH(QByteArray, served);
    QFETCH(QString, message);
    const QString program = folder_->filePath("kesta");
    WriteProgram(program, kOldProgram);
    WriteProgram(folder_->filePath("kesta.BAK"), kOlderBackup);
    server_->Set(kDownloadPath, served);
    // An empty signature stands for none at all: the path is left unset instead of serving an
    // empty file.
    if (!signature.isEmpty()) server_->Set(kDownloadPath + ".sig", signature);

    OfferAndUpdate();
    QVERIFY(QTest::qWaitFor([&] { return dialog_->gbUpdateInfo->btnUpdateTo->isEnabled(); }, 10000));

    QCOMPARE(GroupState(*dialog_->gbUpdateInfo), "lblDownloadMsg[" + message + "|red] btnRetry btnUpdateTo[Update to v1.0.1.0]");
    QVERIFY(dialog_->isVisible());
    QVERIFY(!dialog_->balloon->Active());  // it would cover the message
    QVERIFY(restarted_.isEmpty());
    // Neither the program nor the older backup may be touched by a refused update.
    QCOMPARE(Files(folder_->path()),
             (QMap<QString, QByteArray>{{"kesta", kOldProgram}, {"kesta.BAK", kOlderBackup}}));
  }

  void installFailureIsShownAndProgramKeepsRunning() {
    // A folder where the program should be: it cannot be replaced.
    QVERIFY(QDir(folder_->path()).mkdir("kesta"));
    server_->Set(kDownloadPath, kNewProgram);
    server_->Set(kDownloadPath + ".sig", Sign(publisher_, "1.0.1.0", kDownloadName, kNewProgram));
    auto* updater = dialog_->findChild<SelfUpdater*>();
    // The first argument of the signal is the reason, and the message box has to show that same
    // text.
    QSignalSpy failures(updater, &SelfUpdater::InstallFailed);

    MessageBoxAnswerer answerer(*dialog_);
    OfferAndUpdate();
    QVERIFY(QTest::qWaitFor([&] { return failures.count() == 1; }, 10000));

    QCOMPARE(answerer.texts, QStringList{failures.first().first().toString()});
    QVERIFY(dialog_->isVisible());
    // The offer stays open here, unlike after a failed restart, where the button remains disabled.
    QVERIFY(dialog_->gbUpdateInfo->btnUpdateTo->isEnabled());
    QVERIFY(restarted_.isEmpty());
    QCOMPARE(Files(folder_->path()), (QMap<QString, QByteArray>{{"kesta", "<dir>"}}));
  }

private:
  // A check that offers the version file's version (kOfferingFile: 1.0.1.0 as
  // kDownloadName), then the update button pressed.
  void OfferAndUpdate(const QByteArray& version_file = kOfferingFile) {
    server_->Set(kVersionPath, version_file);
    dialog_->show();
    // Closing saves the settings, and the edit after it stays unsaved. Restart reads the stored
    // value back, so selfUpdateReplacesProgramAndRestartsIt can tell whether the update saved the
    // edit.
    dialog_->close();  // the settings are saved here, as when the user closes the dialog
    dialog_->edtWatermark->setText("changed since the dialog was closed");
    RunCheck(*dialog_);
    QCoreApplication::processEvents();  // the dialog finishes coming up, with its hint
    QVERIFY(dialog_->balloon->Active());
    QVERIFY(!dialog_->gbUpdateInfo->btnUpdateTo->isHidden());
    dialog_->gbUpdateInfo->btnUpdateTo->click();
    // The button is disabled while an update runs. Tests wait for it to be enabled again as the
    // sign that a failed or cancelled update has ended.
    QVERIFY(!dialog_->gbUpdateInfo->btnUpdateTo->isEnabled());
  }

  // What a tooltip shows once Qt has rendered it.
  static QString ToolTipShows(const QWidget& widget) {
    // Qt decides by the same function whether a tooltip is markup. Plain text is shown as it
    // stands; markup goes through a document, which leaves the characters a user would read.
    if (!Qt::mightBeRichText(widget.toolTip())) return widget.toolTip();
    QTextDocument document;
    document.setHtml(widget.toolTip());
    return document.toPlainText();
  }

  // The bubble is on screen and sits against the update button, whose centre it spans.
  bool BalloonTouchesUpdateButton() const {
    const QRect button(dialog_->gbUpdateInfo->btnUpdateTo->mapToGlobal(QPoint(0, 0)), dialog_->gbUpdateInfo->btnUpdateTo->size());
    const QRect bubble = dialog_->balloon->geometry();
    // The button's rectangle is grown by 2 pixels above and below, so a bubble that merely borders
    // on it counts as touching: for a button in rows 100 to 129, one that ends in row 99 does.
    return dialog_->balloon->Active() && bubble.intersects(button.adjusted(0, -2, 0, 2)) &&
           bubble.left() <= button.center().x() && bubble.right() >= button.left();
  }

  void Restart(const QString& program) {
    restarted_ << program;
    // Read at the moment of the restart, before the new program runs, so it shows what the update
    // itself left in the store.
    saved_watermark_ = OpenAppStorage()->value("Settings/edtWatermark_Text").toString();
    QVERIFY(StartProgram(program));
    QFile started(folder_->filePath("started"));
    // size is 0 as long as the file does not exist. Waiting here makes sure the started program
    // has left its mark before the test compares the folder.
    QVERIFY(QTest::qWaitFor([&] { return started.size() > 0; }, 10000));
  }

  testing::TemporarySettings settings_;
  // One pair for the whole run: its public half goes into target_, and Sign uses it for good
  // signatures. The row "another key" makes a pair of its own, which the dialog does not know.
  const UpdateKeyPair publisher_ = MakeUpdateKeyPair();
  std::unique_ptr<TestHttpServer> server_;
  std::unique_ptr<QTemporaryDir> folder_;
  std::unique_ptr<TfrmSettings> dialog_;
  TUpdateTarget target_;
  // Empty means that no restart was asked for. A list and not a flag, so that a second restart
  // would show as well.
  QStringList restarted_;
  QString saved_watermark_;
};

QTEST_MAIN(SettingsUpdateTest)
#include "SettingsUpdateTest.moc"
