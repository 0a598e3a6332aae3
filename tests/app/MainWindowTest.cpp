// The main window without movies: texts, drag acceptance, menu, tray
// animation, recent files, progress titles and the close rules.
#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include "app/SupportedFiles.h"
#include <QUrl>

#include "AppTestSupport.h"
#include "FakeSettingsLink.h"
#include "app/MainWindow.h"
#include "app/RecentFiles.h"
#include "app/StartUp.h"

namespace kesta {

class MainWindowTest : public QObject {
  Q_OBJECT

  AppTestEnvironment environment_;

  // Sends a drag-enter event carrying file URLs, as a file manager does; true when accepted.
  static bool DragEnter(QWidget* target, const QStringList& names, QMimeData& data) {
    QList<QUrl> urls;
    for (const QString& name : names) urls << QUrl::fromLocalFile(name);
    data.setUrls(urls);
    QDragEnterEvent event(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
  }

private slots:
  void IdleLook() {
    FakeSettingsLink settings;
    TfrmKestaMain window(settings, nullptr);
    QCOMPARE(window.windowTitle(), QStringLiteral("Kesta - The Movie Indexer"));
    QCOMPARE(window.findChild<QLabel*>("lblMessage")->text(), QStringLiteral("Drag and Drop movies here..."));
    QCOMPARE(window.findChild<QLabel*>("lblMessageDetail")->text(),
             QStringLiteral("Mouse-Right-Click to access other functions\nCommon Shortcuts\n"
                            "Ctrl+S - Adjust Settings\nCtrl+I - Select and Index Files"));
    QCOMPARE(settings.current_version, QStringLiteral("1.0.0.9"));
    QCOMPARE(window.TrayIconIndex(), 0);
    for (const char* timer : {"animTimer", "dropTimer", "tmrUpdates", "tmrParams"}) {
      QVERIFY2(!window.findChild<QTimer*>(timer)->isActive(), timer);
    }
  }

  void DragAcceptance_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<QString>("message");
    const QString found = QStringLiteral(
        "Found %1 in your selection.\nDrop to start processing\nPress Ctrl key and drop to choose settings before processing");
    const QString refused = QStringLiteral("Please drag only\n") + SupportedPatterns();
    QTest::newRow("two movies and a text") << QStringList{"/m/movie.AVI", "/m/clip.mpg", "/m/notes.txt"} << true
                                           << QStringList{"/m/movie.AVI", "/m/clip.mpg"} << found.arg("2 valid files");
    QTest::newRow("only a text") << QStringList{"/m/notes.txt"} << false << QStringList{} << refused;
    QTest::newRow(".mp lies inside the list") << QStringList{"/m/x.mp"} << true << QStringList{"/m/x.mp"}
                                              << found.arg("1 valid file");
    QTest::newRow("no extension") << QStringList{"/m.avi/movie"} << false << QStringList{} << refused;
    QTest::newRow("only an extension, no name") << QStringList{"/m/.mp4"} << false << QStringList{} << refused;
    QTest::newRow("blanks and non-ASCII letters")
        << QStringList{QStringLiteral("/m/Fête de l'été #1 100%.mov")} << true
        << QStringList{QStringLiteral("/m/Fête de l'été #1 100%.mov")} << found.arg("1 valid file");
  }

  void DragAcceptance() {
    QFETCH(QStringList, names);
    QFETCH(bool, accepted);
    QFETCH(QStringList, kept);
    QFETCH(QString, message);
    FakeSettingsLink settings;
    TfrmKestaMain window(settings, nullptr);
    QMimeData data;
    QCOMPARE(DragEnter(window.findChild<QWidget*>("pnlDragAndDrop"), names, data), accepted);
    QCOMPARE(window.FileList(), kept);
    QCOMPARE(window.CurrentMessage(), message);
  }

  // A drop with Ctrl held shows the settings first and then starts the batch at once.
  void CtrlDropShowsSettingsAndIndexes() {
    FakeSettingsLink settings;
    TfrmKestaMain window(settings, nullptr);
    QStringList errors;
    window.SetErrorHandler([&](const QString& message) { errors << message; });
    QWidget* panel = window.findChild<QWidget*>("pnlDragAndDrop");
    const QString missing = QString::fromStdString((environment_.Folder() / "missing.avi").string());
    QMimeData data;
    QVERIFY(DragEnter(panel, {missing}, data));
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(panel, &drop);
    QVERIFY(drop.isAccepted());
    // The missing movie cannot be played: the error is shown and the window is idle again.
    QTRY_COMPARE(errors.size(), 1);
    QCOMPARE(settings.dialog_shown, 1);
    QVERIFY(!window.Busy());
    QVERIFY(window.OperationInProgress().isEmpty());
    QCOMPARE(window.CurrentFile(), QStringLiteral("Drag and Drop other movies here..."));
  }

  void MenuItems() {
    FakeSettingsLink settings;
    TfrmKestaMain window(settings, nullptr);
    const QList<QAction*> items = window.findChild<QMenu*>("popTray")->actions();
    struct Item {
      const char* name;
      const char* caption;
      QKeySequence shortcut;
    };
    const std::vector<Item> expected{
        {"actSettings", "1 - Adjust Settings", QKeySequence("Ctrl+S")},
        {"actOpenFile", "2 - Select and Index", QKeySequence("Ctrl+I")},
        {"", "", {}},
        {"", "Recent Files", {}},
        {"", "", {}},
        {"actShow", "&Show", QKeySequence("Alt+S")},
        {"actHide", "&Hide", QKeySequence("Alt+M")},
        {"", "", {}},
        {"actAbout", "&About", QKeySequence("F1")},
        {"", "", {}},
        {"actUninstall", "&Uninstall Kesta", {}},
        {"", "", {}},
        {"actExit", "&Exit", QKeySequence("Alt+X")},
    };
    QCOMPARE(items.size(), static_cast<qsizetype>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
      QCOMPARE(items[i]->objectName(), QString::fromLatin1(expected[i].name));
      QCOMPARE(items[i]->text(), QString::fromLatin1(expected[i].caption));
      QCOMPARE(items[i]->shortcut(), expected[i].shortcut);
    }
    QVERIFY(!items[3]->isEnabled());  // no recent files yet
  }

  void TrayPatterns_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QList<int>>("icons");
    QTest::addColumn<bool>("animates");
    QTest::newRow("idle") << "0" << QList<int>{0, 0, 0} << false;
    QTest::newRow("indexing") << "02" << QList<int>{0, 2, 0, 2, 0} << true;
    QTest::newRow("schedule warning") << "4A4A4A44444"
                                      << QList<int>{4, 10, 4, 10, 4, 10, 4, 4, 4, 4, 4, 4, 10, 4} << true;
    QTest::newRow("digit without an icon") << "0B" << QList<int>{0, 0} << true;
  }

  void TrayPatterns() {
    QFETCH(QString, pattern);
    QFETCH(QList<int>, icons);
    QFETCH(bool, animates);
    FakeSettingsLink settings;
    TfrmKestaMain window(settings, nullptr);
    window.SetAnimString(pattern);
    QCOMPARE(window.findChild<QTimer*>("animTimer")->isActive(), animates);
    QList<int> shown;
    for (qsizetype i = 0; i < icons.size(); ++i) {
      shown << window.TrayIconIndex();
      window.animTimerTimer();
    }
    QCOMPARE(shown, icons);
  }

  void ProgressTitles_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<QList<int>>("gauge");
    QTest::addColumn<QList<int>>("titles");
    QTest::newRow("7 frames") << 7 << QList<int>{0, 14, 29, 43, 57, 71, 86, 100} << QList<int>{0, 100};
    QList<int> every_fifth;
    for (int p = 0; p <= 100; p += 5) every_fifth << p;
    QTest::newRow("40 frames") << 40 << QList<int>{0, 2, 5, 8, 10, 12, 15} << every_fifth;
  }

  void ProgressTitles() {
    QFETCH(int, from);
    QFETCH(QList<int>, gauge);
    QFETCH(QList<int>, titles);
    FakeSettingsLink settings;
    TfrmKestaMain window(settings, nullptr);
    TfrmKestaMain::SetApplicationTitle(QStringLiteral("start"));
    QList<int> gauge_seen;
    QList<int> titles_seen;
    for (int progress = 0; progress <= from; ++progress) {
      const QString before = TfrmKestaMain::ApplicationTitle();
      window.FrameRendererProgress(progress, from, {}, {});
      gauge_seen << window.findChild<QProgressBar*>("pbarFiles")->value();
      const QString after = TfrmKestaMain::ApplicationTitle();
      if (after != before || progress == 0) {
        QVERIFY(after.startsWith(QStringLiteral("Kesta - Indexing: ")) && after.endsWith(u'%'));
        titles_seen << after.mid(18).chopped(1).toInt();
      }
    }
    QCOMPARE(gauge_seen.mid(0, gauge.size()), gauge);
    QCOMPARE(titles_seen, titles);
  }

  void RecentFilesList() {
    TRecentFiles recents;
    for (int i = 1; i <= 11; ++i) recents.Add(QStringLiteral("/m/movie%1.avi").arg(i));
    QCOMPARE(recents.Items().size(), 10);
    QCOMPARE(recents.Items().first(), QStringLiteral("/m/movie11.avi"));
    QCOMPARE(recents.Items().last(), QStringLiteral("/m/movie2.avi"));
    const QStringList before = recents.Items();
    QVERIFY(!recents.Add(QStringLiteral("/m/movie5.avi")));
    QCOMPARE(recents.Items(), before);

    QSettings storage(QStringLiteral("Orlanfield"), QStringLiteral("Kesta"));
    storage.setValue(QStringLiteral("MainForm/TfrmKestaMain.RecentsManager/Item_12"), QStringLiteral("stale"));
    recents.Save(storage, QStringLiteral("MainForm/TfrmKestaMain.RecentsManager"));
    QCOMPARE(storage.value(QStringLiteral("MainForm/TfrmKestaMain.RecentsManager/Item_0")).toString(),
             QStringLiteral("/m/movie11.avi"));
    QVERIFY(!storage.contains(QStringLiteral("MainForm/TfrmKestaMain.RecentsManager/Item_12")));
    TRecentFiles loaded;
    loaded.Load(storage, QStringLiteral("MainForm/TfrmKestaMain.RecentsManager"));
    QCOMPARE(loaded.Items(), before);
  }

  // Close with close-to-tray ticked hides the window; Show brings it back and starts the timers again.
  void CloseToTrayAndBack() {
    FakeSettingsLink settings;
    settings.stay_on_tray = true;
    TfrmKestaMain window(settings, nullptr);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.findChild<QTimer*>("tmrParams")->stop();
    QVERIFY(!window.close());
    QVERIFY(window.isHidden());
    QCOMPARE(settings.saved, 0);
    QVERIFY(window.findChild<QAction*>("actShow")->isVisible());
    window.actShowExecute();
    QVERIFY(window.isVisible());
    QVERIFY(window.findChild<QTimer*>("tmrParams")->isActive());
    QVERIFY(window.findChild<QTimer*>("tmrUpdates")->isActive());
    QVERIFY(!window.findChild<QAction*>("actShow")->isVisible());

    settings.stay_on_tray = false;
    QVERIFY(window.close());
    QCOMPARE(settings.saved, 1);
  }

  // Without a notification area the close-to-tray box goes, and Hide only minimises.
  void NoNotificationArea() {
    FakeSettingsLink settings;
    TfrmKestaMain window(settings, nullptr);
    QVERIFY(settings.stay_on_tray_disabled);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.actHideExecute();
    QVERIFY(window.isVisible());
  }

  void ExecutableName_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("kesta") << "/usr/bin/kesta" << true;
    QTest::newRow("any letter case") << "/opt/Kesta/KeStA" << true;
    QTest::newRow("a copy") << "/home/u/kesta (2)" << false;
    QTest::newRow("the command line program") << "/usr/bin/kesta-cli" << false;
    QTest::newRow("the folder does not count") << "/kesta/indexer" << false;
  }

  void ExecutableName() {
    QFETCH(QString, path);
    QFETCH(bool, accepted);
    QCOMPARE(ExecutableNameAccepted(path), accepted);
  }

  void ExitEndsAtOnce() {
    FakeSettingsLink settings;
    TfrmKestaMain window(settings, nullptr);
    int code = -1;
    window.SetExitProcess([&](int exit_code) { code = exit_code; });
    window.findChild<QAction*>("actExit")->trigger();
    QCOMPARE(code, 0);
    QCOMPARE(settings.saved, 0);
  }
};

}  // namespace kesta

QTEST_MAIN(kesta::MainWindowTest)
#include "MainWindowTest.moc"
