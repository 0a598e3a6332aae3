// Development aid for scripts/screenshots.sh: drives the settings dialog's
// update group through its states against a server on 127.0.0.1 and writes a
// picture of the dialog in each state.
// Usage: kesta-update-screens OUTPUT_FOLDER
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTabWidget>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTextStream>

#include "update/HttpClient.h"
#include "settings/SettingsDialog.h"
#include "update/UpdateChecker.h"
#include "update/SelfUpdater.h"
#include "update/TestHttpServer.h"

using namespace kesta;
using kesta::testing::TestHttpServer;

namespace {

const QString kVersionPath = QStringLiteral("/kesta/updates/lastversion.txt");

void Shoot(TfrmSettings& dialog, const QDir& out, const QString& name) {
  QApplication::processEvents();
  const QString file = out.filePath("settings-update-" + name + ".png");
  // The balloon hint is a window of its own: the picture takes the screen
  // around the dialog and the balloon where a screen can be read.
  QRect area = dialog.frameGeometry();
  if (dialog.balloon->Active()) area = area.united(dialog.balloon->frameGeometry().adjusted(0, 0, 8, 8));
  QPixmap picture = dialog.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
  if (picture.isNull() || QGuiApplication::platformName() == "offscreen") picture = dialog.grab();
  picture.save(file);
  QTextStream(stdout) << "screenshots: " << file << "\n";
}

// Runs one check and waits until the checker reports; false when it never does.
bool Check(TfrmSettings& dialog) {
  auto* checker = dialog.findChild<UpdateChecker*>();
  bool done = false;
  QObject context;
  auto finish = [&done] { done = true; };
  QObject::connect(checker, &UpdateChecker::CheckFailed, &context, finish);
  QObject::connect(checker, &UpdateChecker::InvalidUpdateFile, &context, finish);
  QObject::connect(checker, &UpdateChecker::UpToDate, &context, finish);
  QObject::connect(checker, &UpdateChecker::UpdateAvailable, &context, finish);
  dialog.CheckForUpdates();
  const bool reported = QTest::qWaitFor([&done] { return done; }, 20000);
  QTest::qWait(300);
  return reported;
}

int Fail(const char* what) {
  QTextStream(stderr) << "kesta-update-screens: " << what << "\n";
  return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
  TestHttpServer server;
  TfrmSettings dialog;
  dialog.SetCurrentVersion("1.0.0.9");
  TUpdateTarget target = DefaultUpdateTarget();
  target.BaseUrl = QUrl(server.BaseUrl());
  // A stand-in program in a folder of its own: the download is staged beside it.
  QTemporaryDir folder;
  target.Program = folder.filePath("kesta");
  QFile stand_in(target.Program);
  if (!stand_in.open(QIODevice::WriteOnly)) return Fail("the stand-in program could not be written");
  stand_in.close();
  dialog.SetUpdateTarget(target);
  dialog.show();
  dialog.pages->setCurrentWidget(dialog.TabSheet3);
  QTest::qWait(300);
  Shoot(dialog, out, "initial");

  // A server that never answers: the check runs beside its Cancel button until cancelled.
  server.Set(kVersionPath, TestHttpServer::Answer{200, {}, TestHttpServer::Behaviour::Silent});
  dialog.CheckForUpdates();
  QTest::qWait(300);
  Shoot(dialog, out, "checking");
  dialog.gbUpdateInfo->btnCancelUpdate->click();
  QTest::qWait(300);
  Shoot(dialog, out, "check-cancelled");

  server.Set(kVersionPath, TestHttpServer::Answer{404, "<html><body>Not Found</body></html>"});
  if (!Check(dialog)) return Fail("the failing check did not end");
  Shoot(dialog, out, "check-failed");
  dialog.gbUpdateInfo->btnRetry->click();
  Shoot(dialog, out, "retry");

  server.Set(kVersionPath, "VERSION=1.0.1.0\r\nFILE=kesta-1.0.1.0.bin\r\nTEXT=RELEASENOTES\r\nVersion 1.0.1.0\r\n"
                           "- Faster capture of long movies\r\n- Fixes in the gallery page\r\nENDTEXT\r\n");
  if (!Check(dialog)) return Fail("the check did not end");
  Shoot(dialog, out, "new-version");

  // Without a signature on the server the download fails.
  bool failed = false;
  auto* updater = dialog.findChild<SelfUpdater*>();
  QObject::connect(updater, &SelfUpdater::DownloadFailed, &dialog, [&failed] { failed = true; });
  dialog.gbUpdateInfo->btnUpdateTo->click();
  if (!QTest::qWaitFor([&failed] { return failed; }, 20000)) return Fail("the download did not end");
  QTest::qWait(300);
  Shoot(dialog, out, "download-failed");

  // The download, pictured while the program trickles in beside its Cancel
  // button, and refused: the signature served is not the publisher's.
  server.Set("/kesta/updates/kesta-1.0.1.0.bin",
             TestHttpServer::Answer{200, QByteArray(20, 'x'), TestHttpServer::Behaviour::Trickle});
  server.Set("/kesta/updates/kesta-1.0.1.0.bin.sig", "target=linux-x86_64\n" + QByteArray(128, '0') + "\n");
  // Halfway through the program; the signature arrives as one larger piece.
  QObject::connect(dialog.gbUpdateInfo->http, &HttpClient::Work, &dialog, [&](qint64 bytes_so_far) {
    if (bytes_so_far == 10 && dialog.gbUpdateInfo->DownloadName() == "kesta-1.0.1.0.bin") Shoot(dialog, out, "downloading");
  });
  bool refused = false;
  QObject::connect(updater, &SelfUpdater::Refused, &dialog, [&refused] { refused = true; });
  dialog.gbUpdateInfo->btnUpdateTo->click();
  if (!QTest::qWaitFor([&refused] { return refused; }, 20000)) return Fail("the download was not refused");
  QTest::qWait(300);
  Shoot(dialog, out, "refused");

  // Texts of any length from the server: a long version on the button, a
  // long file name while it downloads; both elided, the dialog as wide as before.
  const QByteArray long_name = "kesta-" + QByteArray(114, 'n') + ".bin";
  server.Set(kVersionPath, "VERSION=1.0.1." + QByteArray(2994, '9') + "\r\nFILE=" + long_name +
                               "\r\nTEXT=RELEASENOTES\r\nENDTEXT\r\n");
  if (!Check(dialog)) return Fail("the check of the long version did not end");
  Shoot(dialog, out, "long-version");
  server.Set("/kesta/updates/" + QString::fromLatin1(long_name),
             TestHttpServer::Answer{200, QByteArray(20, 'x'), TestHttpServer::Behaviour::Trickle});
  server.Set("/kesta/updates/" + QString::fromLatin1(long_name) + ".sig", "target=linux-x86_64\n" + QByteArray(128, '0') + "\n");
  QObject::connect(dialog.gbUpdateInfo->http, &HttpClient::Work, &dialog, [&](qint64 bytes_so_far) {
    if (bytes_so_far == 10 && dialog.gbUpdateInfo->DownloadName() == QString::fromLatin1(long_name)) {
      Shoot(dialog, out, "long-download");
    }
  });
  refused = false;
  dialog.gbUpdateInfo->btnUpdateTo->click();
  if (!QTest::qWaitFor([&refused] { return refused; }, 20000)) return Fail("the long download was not refused");
  return 0;
}
