// The main window without movies: texts, drag acceptance, menu, tray
// animation, recent files, progress titles and the close rules.
#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include "app/SupportedFiles.h"
#include <QUrl>
#include <functional>

#include "AppTestSupport.h"
#include "FakeSettingsLink.h"
#include "app/BatchController.h"
#include "app/InstalledProgram.h"
#include "app/MainWindow.h"
#include "app/RecentFiles.h"
#include "app/StartUp.h"
#include "settings/FormStorage.h"

namespace kesta {

// Drives the main window in-process and checks what it shows, stores and reports. Most tests build
// a window on a fake settings link, find its widgets, actions and timers by object name, then send
// events, emit the batch's signals or call the timer and action handlers directly. Rows for the
// table-driven tests come from the slot of the same name ending in _data. After showing a window,
// a test usually stops its start-up timer so that it cannot fire in between. The application's
// stored settings outlast a single window, so the Open dialog and exit tests clear them before
// they set up their own values.
class MainWindowTest : public QObject {
  Q_OBJECT

  AppTestEnvironment environment_;

  // Sends a drag-enter event carrying file URLs, as a file manager does; true
  // when the drop would be accepted.
  static bool DragEnter(QWidget* target, const QStringList& names, QMimeData& data) {
    // The caller owns the mime data because the event holds only a pointer to it, and a drop that
    // follows the drag has to carry the same data.
    QList<QUrl> urls;
    for (const QString& name : names) urls << QUrl::fromLocalFile(name);
    data.setUrls(urls);
    QDragEnterEvent event(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
    // Both parts are needed: a handler can accept the event and still set its action to
    // IgnoreAction, and such a drag would not end in a drop.
    return event.isAccepted() && event.dropAction() != Qt::IgnoreAction;
  }

  static QString Path(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

  // Whether Label shows its text whole: no line runs past its sides and the
  // wrapped lines fit its height.
  static bool TextWhole(const QLabel* label) {
    // The text is measured at the label's width in a rectangle about a million pixels high, so
    // that height never limits the result. A word too long to wrap makes the needed width larger
    // than the room, and too many lines make the needed height larger. The label's own current
    // text is measured, so a name already shortened with an ellipsis counts as whole when the
    // shortened form fits.
    const QRect room = label->contentsRect();
    const int flags = label->wordWrap() ? Qt::TextWordWrap : Qt::TextSingleLine;
    const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, room.width(), 1 << 20), flags, label->text());
    return needed.width() <= room.width() && needed.height() <= room.height();
  }

private slots:
  void IdleLook() {
    FakeSettingsLink settings;
    TfrmKestaMain window(settings, nullptr);
    QCOMPARE(window.windowTitle(), QStringLiteral("Kesta - The Movie Indexer"));
    QCOMPARE(window.ApplicationHint(), QStringLiteral("Kesta Video Indexer"));
    QCOMPARE(settings.current_version, QStringLiteral("1.0.0.9"));
    QCOMPARE(window.TrayIconIndex(), 0);
    // No timer may run in a window that is only constructed; the test name passed along tells
    // which one failed.
    for (const char* timer : {"animTimer", "dropTimer", "tmrUpdates", "tmrParams"}) {
      QVERIFY2(!window.findChild<QTimer*>(timer)->isActive(), timer);
    }
    // The texts as laid out in the shown window.
    window.show();
    // Showing the window starts these two timers. They are stopped so that neither can act while
    // the texts are compared.
    window.findChild<QTimer*>("tmrParams")->stop();
    window.findChild<QTimer*>("tmrUpdates")->stop();
    QCOMPARE(window.findChild<QLabel*>("lblMessage")->text(), QStringLiteral("Drag and Drop movies here..."));
    QCOMPARE(window.findChild<QLabel*>("lblMessageDetail")->text(),
             QStringLiteral("Mouse-Right-Click to access other functions\nCommon Shortcuts\n"
                            "Ctrl+S - Adjust Settings\nCtrl+I - Select and Index Files"));
  }

  void DragAcceptance_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<QString>("message");
    // The %1 takes the count with its noun, so singular and plural are both spelled out in the
    // rows: "1 valid file", "2 valid files".
    const QString found = QStringLiteral(
        "Found %1 in your selection.\nDrop to start processing\nPress Ctrl key and drop to choose settings before processing");
    const QString refused = QStringLiteral("Please drag only\n") + SupportedPatterns();
    // One unsupported file does not spoil the drag: notes.txt is left out, the two movies stay in
    // their order, and the message counts only those kept. The upper-case .AVI shows that letter
    // case does not matter.
    QTest::newRow("two movies and a text") << QStringList{"/m/movie.AVI", "/m/clip.mpg", "/m/notes.txt"} << true
                                           << QStringList{"/m/movie.AVI", "/m/clip.mpg"} << found.arg("2 valid files");
    QTest::newRow("only a text") << QStringList{"/m/notes.txt"} << false << QStringList{} << refused;
    // The row expects a partial extension to pass: .mp is no full entry, but it is the beginning
    // of one such as .mpg.
    QTest::newRow(".mp lies inside the list") << QStringList{"/m/x.mp"} << true << QStringList{"/m/x.mp"}
                                              << found.arg("1 valid file");
    // The dot belongs to the folder m.avi, not to the file, so only the last part of the path may
    // be searched for an extension.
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
    // For a refused drag the expected list is empty, so no file of the selection may stay behind
    // for a later drop.
    QCOMPARE(window.FileList(), kept);
    QCOMPARE(window.CurrentMessage(), message);
    // The drag's text goes when the drag leaves, accepted or not.
    const QString before = QStringLiteral("Mouse-Right-Click to access other functions\nCommon Shortcuts\n"
                                          "Ctrl+S - Adjust Settings\nCtrl+I - Select and Index Files");
    QDragLeaveEvent leave;
    QApplication::sendEvent(window.findChild<QWidget*>("pnlDragAndDrop"), &leave);
    QCOMPARE(window.CurrentMessage(), before);
    QCOMPARE(window.findChild<QLabel*>("lblMessageDetail")->text(), before);
  }

  // At every size the window can take, its texts show whole: a long movie name
  // is elided in the middle (the tooltip has it whole), the detail text wraps,
  // and nothing lies outside the panel or over the logo's picture.
  void LayoutKeepsTextsWhole_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("gauge");
    // The 150 letters cannot fit at the sizes used with this name, and the distinct ending lets
    // the test see that the shortened name keeps its tail.
    const QString long_name = QStringLiteral("/movies/") + QString(150, u'x') + QStringLiteral(" the end.avi");
    const QString refused = QStringLiteral("Please drag only\n") + SupportedPatterns();
    const QString idle = QStringLiteral("Mouse-Right-Click to access other functions\nCommon Shortcuts\n"
                                        "Ctrl+S - Adjust Settings\nCtrl+I - Select and Index Files");
    QTest::newRow("designed size") << QSize(658, 514) << "Drag and Drop movies here..." << idle << false;
    // A size of 1 by 1 asks for less than the window allows, and Qt raises it to the window's
    // minimum. The row therefore tests the smallest real size without naming its numbers; 1400 by
    // 1 does the same for the height alone.
    QTest::newRow("smallest, idle") << QSize(1, 1) << "Drag and Drop other movies here..." << idle << false;
    QTest::newRow("smallest, refused drag") << QSize(1, 1) << "Drag and Drop movies here..." << refused << false;
    QTest::newRow("smallest, long name, gauge") << QSize(1, 1) << long_name << "Processing..." << true;
    QTest::newRow("designed size, long name") << QSize(658, 514) << long_name << refused << true;
    QTest::newRow("wide and low") << QSize(1400, 1) << long_name << idle << true;
  }

  void LayoutKeepsTextsWhole() {
    QFETCH(QSize, size);
    QFETCH(QString, file);
    QFETCH(QString, message);
    QFETCH(bool, gauge);
    FakeSettingsLink settings;
    TfrmKestaMain window(settings, nullptr);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.findChild<QTimer*>("tmrParams")->stop();
    window.resize(size);
    // The status bar names the movie as a batch does.
    emit window.Batch().FileStarted(0, 1, file);
    window.SetCurrentFile(file);
    window.SetCurrentMessage(message);
    window.findChild<QProgressBar*>("pbarFiles")->setVisible(gauge);
    // The layout step is called by hand after the texts and the gauge are set, so the positions
    // checked below belong to this content and not to what the panel held when it was last
    // resized.
    window.pnlDragAndDropResize();

    const QWidget* panel = window.findChild<QWidget*>("pnlDragAndDrop");
    const auto* label = window.findChild<QLabel*>("lblMessage");
    const auto* detail = window.findChild<QLabel*>("lblMessageDetail");
    const auto* logo = window.findChild<QLabel*>("imgLogo");
    // The casts give the list one common element type, which the braces cannot deduce from labels
    // and a progress bar.
    for (const QWidget* child : {static_cast<const QWidget*>(label), static_cast<const QWidget*>(detail),
                                 static_cast<const QWidget*>(logo),
                                 static_cast<const QWidget*>(window.findChild<QProgressBar*>("pbarFiles"))}) {
      // A hidden widget is skipped, since the place of a gauge that is not shown does not matter.
      if (child->isVisible()) QVERIFY2(panel->rect().contains(child->geometry()), qPrintable(child->objectName()));
    }
    QVERIFY(TextWhole(label));
    QVERIFY(TextWhole(detail));
    // With no slash in the text, lastIndexOf gives -1 and mid(0) returns all of it, so "Drag and
    // Drop movies here..." is compared unchanged, while a path is cut down to its file name.
    const QString name = file.mid(file.lastIndexOf(u'/') + 1);
    // A label that differs from the full name must be the long movie name, shortened in the
    // middle: it needs the ellipsis character and the end of the name. The idle texts do not end
    // in "end.avi", so shortening one of them fails here.
    if (label->text() != name) {
      QVERIFY(label->text().contains(QChar(0x2026)));
      QVERIFY(label->text().endsWith(QStringLiteral("end.avi")));
    }
    QCOMPARE(label->toolTip(), file);
    const QStatusBar* bar = window.statusBar();
    // The message has to end more than 16 pixels short of the bar's width, so the long name must
    // be shortened here too; the tooltip below keeps it in full.
    QVERIFY(bar->fontMetrics().horizontalAdvance(bar->currentMessage()) < bar->width() - 16);
    // The batch counts files from 0 and the text counts from 1, so file 0 of 1 reads "1/1".
    QCOMPARE(bar->toolTip(), "Indexing 1/1 - " + file);
    // The picture fills the logo's upper 201 of 256 rows; the texts start below it.
    QVERIFY(label->y() >= logo->y() + logo->height() * 201 / 256 - 1);
  }

  // A drop with Ctrl held shows the settings first and then starts the batch at once.
  void CtrlDropShowsSettingsAndIndexes() {
    FakeSettingsLink settings;
    TfrmKestaMain window(settings, nullptr);
    QStringList errors;
    // The handler collects the messages, so the test can wait for the error and compare its text.
    window.SetErrorHandler([&](const QString& message) { errors << message; });
    QWidget* panel = window.findChild<QWidget*>("pnlDragAndDrop");
    const QString missing = QString::fromStdString((environment_.Folder() / "missing.avi").string());
    QMimeData data;
    // The drag has to enter before the drop, as in a real one: it is the enter event that fills
    // the window's file list.
    QVERIFY(DragEnter(panel, {missing}, data));
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(panel, &drop);
    QVERIFY(drop.isAccepted());
    // The missing movie: its error is shown and the window is idle again.
    QTRY_COMPARE(errors.size(), 1);
    QCOMPARE(errors[0], missing + QStringLiteral(": No such file or directory"));
    // Exactly one showing is expected: none would mean that Ctrl was ignored.
    QCOMPARE(settings.dialog_shown, 1);
    QVERIFY(!window.Batch().Busy());
    // The word "other" sets the text after a batch apart from the one in a fresh window, so this
    // also shows that a batch has run.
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
    // The order matters, since the items are compared by position. Rows with neither name nor
    // caption are separators. Stop has an empty shortcut because its Esc is only text after a tab,
    // which Qt draws in the shortcut column.
    const std::vector<Item> expected{
        {"actSettings", "1 - Adjust Settings", QKeySequence("Ctrl+S")},
        {"actOpenFile", "2 - Select and Index", QKeySequence("Ctrl+I")},
        {"actStop", "Stop Indexing\tEsc", {}},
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
    // The count comes first: a mismatch ends the test here, before the loop could read past the
    // end of the shorter list.
    QCOMPARE(items.size(), static_cast<qsizetype>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
      QCOMPARE(items[i]->objectName(), QString::fromLatin1(expected[i].name));
      QCOMPARE(items[i]->text(), QString::fromLatin1(expected[i].caption));
      QCOMPARE(items[i]->shortcut(), expected[i].shortcut);
    }
    QVERIFY(!items[2]->isVisible());  // only while a batch runs
    QVERIFY(!items[4]->isEnabled());  // no recent files yet
  }

  // A program run from its build folder cannot uninstall itself, and its menu says why.
  void UninstallSaysWhyItIsDisabled() {
    TKestaProgram program;
    auto* menu = program.MainWindow().findChild<QMenu*>("popTray");
    QAction* uninstall = program.MainWindow().findChild<QAction*>("actUninstall");
    QVERIFY(!uninstall->isEnabled());
    // A Qt menu does not show the tooltips of its items unless this property is turned on, so
    // without it the reason would be set but never seen.
    QVERIFY(menu->toolTipsVisible());
    const QString why = QStringLiteral("Nothing to uninstall: this Kesta runs from %1, not from an installation")
                            .arg(QCoreApplication::applicationDirPath());
    QCOMPARE(uninstall->toolTip(), why);
    QCOMPARE(uninstall->statusTip(), why);
    // The pointer resting on the disabled item brings the reason up.
    program.MainWindow().show();
    program.MainWindow().findChild<QTimer*>("tmrParams")->stop();
    menu->popup(program.MainWindow().mapToGlobal(QPoint(40, 40)));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    const QPoint on_item = menu->actionGeometry(uninstall).center();
    // The pointer goes to two different points of the item, so the menu sees it move there as well
    // as arrive. Tooltips appear only after a delay, hence the wait that follows.
    QTest::mouseMove(menu, on_item - QPoint(0, 2));
    QTest::mouseMove(menu, on_item);
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 3000);
    QCOMPARE(QToolTip::text(), why);
    menu->hide();
  }

  void TrayPatterns_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QList<int>>("icons");
    QTest::addColumn<bool>("animates");
    QTest::newRow("idle") << "0" << QList<int>{0, 0, 0} << false;
    QTest::newRow("indexing") << "02" << QList<int>{0, 2, 0, 2, 0} << true;
    // Each character names one icon, with A for icon 10. The pattern has 11 characters and the
    // list 14 icons, so the last three, 4, 10 and 4, show that it starts over from its first
    // character.
    QTest::newRow("schedule warning") << "4A4A4A44444"
                                      << QList<int>{4, 10, 4, 10, 4, 10, 4, 4, 4, 4, 4, 4, 10, 4} << true;
    // B names no icon, so icon 0 stays in view for that step, yet the timer runs because the
    // pattern has more than one character.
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
      // The icon is read before each step, so the first entry is the one SetAnimString shows at
      // once. Stepping by hand avoids waiting for the timer: "02" gives 0, then 2, then 0 again.
      shown << window.TrayIconIndex();
      window.animTimerTimer();
    }
    QCOMPARE(shown, icons);
  }

  void ProgressTitles_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<QList<int>>("gauge");
    QTest::addColumn<QList<int>>("titles");
    // The gauge rounds to the nearest percent: 2 of 7 is 28.57 and gives 29. The title changes
    // only at multiples of 5, and none of the values from 14 to 86 is one, so only 0 and 100
    // appear.
    QTest::newRow("7 frames") << 7 << QList<int>{0, 14, 29, 43, 57, 71, 86, 100} << QList<int>{0, 100};
    QList<int> every_fifth;
    for (int p = 0; p <= 100; p += 5) every_fifth << p;
    // Exact halves go to the even neighbour: 1 of 40 is 2.5 and gives 2, 3 of 40 is 7.5 and gives
    // 8, 5 of 40 is 12.5 and gives 12. Every second frame lands on a multiple of 5, so the titles
    // run through all of them.
    QTest::newRow("40 frames") << 40 << QList<int>{0, 2, 5, 8, 10, 12, 15} << every_fifth;
  }

  void ProgressTitles() {
    QFETCH(int, from);
    QFETCH(QList<int>, gauge);
    QFETCH(QList<int>, titles);
    FakeSettingsLink settings;
    TfrmKestaMain window(settings, nullptr);
    // The first of two files, as the batch reports it.
    emit window.Batch().FileStarted(0, 2, QStringLiteral("/movies/first.avi"));
    // A title no progress report would make, so the very first report has to replace it or the
    // prefix check below fails.
    window.SetApplicationTitle(QStringLiteral("start"));
    QList<int> gauge_seen;
    QList<int> titles_seen;
    for (int progress = 0; progress <= from; ++progress) {
      const QString before = window.windowTitle();
      window.FrameRendererProgress(progress, from, {}, {});
      gauge_seen << window.findChild<QProgressBar*>("pbarFiles")->value();
      const QString after = window.windowTitle();
      if (after != before || progress == 0) {
        QVERIFY(after.startsWith(QStringLiteral("Kesta - Indexing 1/2: ")) && after.endsWith(u'%'));
        // The prefix "Kesta - Indexing 1/2: " is 22 characters long; cutting it and the percent
        // sign leaves the number, so a title ending in "45%" gives 45.
        titles_seen << after.mid(22).chopped(1).toInt();
      }
    }
    // Only as many values as the row lists are compared: 40 frames make 41 reports, of which the
    // first seven are checked.
    QCOMPARE(gauge_seen.mid(0, gauge.size()), gauge);
    QCOMPARE(titles_seen, titles);
  }

  void RecentFilesList() {
    TRecentFiles recents;
    // The list holds ten names, newest first, so the eleventh pushes out movie1 and leaves movie2
    // last.
    for (int i = 1; i <= 11; ++i) recents.Add(QStringLiteral("/m/movie%1.avi").arg(i));
    QCOMPARE(recents.Items().size(), 10);
    QCOMPARE(recents.Items().first(), QStringLiteral("/m/movie11.avi"));
    QCOMPARE(recents.Items().last(), QStringLiteral("/m/movie2.avi"));
    const QStringList before = recents.Items();
    // Adding a name already in the list returns false and leaves the order alone: movie5 does not
    // move to the front.
    QVERIFY(!recents.Add(QStringLiteral("/m/movie5.avi")));
    QCOMPARE(recents.Items(), before);

    QSettings storage(QStringLiteral("Orlanfield"), QStringLiteral("Kesta"));
    // An entry beyond the ten that Save writes. Save has to remove it, or leftovers of an earlier
    // list would remain in the storage.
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
    // close() returns false when the window refuses the close event, as it must here: it only
    // hides, so the settings are not saved yet.
    QVERIFY(!window.close());
    QVERIFY(window.isHidden());
    QCOMPARE(settings.saved, 0);
    QVERIFY(window.findChild<QAction*>("actShow")->isVisible());
    window.actShowExecute();
    QVERIFY(window.isVisible());
    QVERIFY(window.findChild<QTimer*>("tmrParams")->isActive());
    QVERIFY(window.findChild<QTimer*>("tmrUpdates")->isActive());
    QVERIFY(!window.findChild<QAction*>("actShow")->isVisible());

    // The choice changes while the window is open, so it has to be read at each close and not just
    // once at construction. This close goes through and saves exactly once.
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
    // Qt still counts a minimised window as visible, so this tells minimising from hiding, which
    // would leave no way back without a tray icon.
    QVERIFY(window.isVisible());
  }

  void ExecutableName_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("kesta") << "/usr/bin/kesta" << true;
    QTest::newRow("any letter case") << "/opt/Kesta/KeStA" << true;
    // The file name has to match as a whole, not just begin with kesta: this copy and kesta-cli
    // are both refused.
    QTest::newRow("a copy") << "/home/u/kesta (2)" << false;
    QTest::newRow("the command line program") << "/usr/bin/kesta-cli" << false;
    QTest::newRow("the folder does not count") << "/kesta/indexer" << false;
  }

  void ExecutableName() {
    QFETCH(QString, path);
    QFETCH(bool, accepted);
    QCOMPARE(ExecutableNameAccepted(path), accepted);
  }

  // The Open dialog is made only when used, since Qt's file dialog writes its
  // own state file when it goes; it starts in the folder used last, or home.
  void OpenDialogFolder_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("starts_there");
    QTest::newRow("nothing stored") << "" << false;
    QTest::newRow("a folder used before") << "earlier" << true;
    QTest::newRow("that folder is gone") << "gone" << false;
  }

  void OpenDialogFolder() {
    QFETCH(QString, stored);
    QFETCH(bool, starts_there);
    // Each row ends by storing a folder, which the next row must not find.
    OpenAppStorage()->clear();
    const QString qt_state = Path(environment_.Folder() / "config" / "QtProject.conf");
    QFile::remove(qt_state);
    const QString folder = stored.isEmpty() ? QString() : Path(environment_.Folder() / stored.toStdString());
    // Only "earlier" is created. "gone" is stored below without existing, so the dialog has to
    // fall back to the home folder.
    if (stored == "earlier") QDir().mkpath(folder);
    if (!folder.isEmpty()) OpenAppStorage()->setValue("MainForm/OpenFileDlg_InitialDir", folder);
    const QString picked_folder = Path(environment_.NewFolder("picked " + stored.toStdString()));
    const QString picked = picked_folder + QStringLiteral("/Fête #1.avi");
    QFile(picked).open(QIODevice::WriteOnly);

    FakeSettingsLink settings;
    {
      // This window lives only inside the braces and never opens the dialog. Its destructor has
      // run before the check for Qt's state file, which would exist if the dialog had been made
      // along with the window.
      TfrmKestaMain window(settings, nullptr);
      window.show();
      window.findChild<QTimer*>("tmrParams")->stop();
    }
    QVERIFY(!QFile::exists(qt_state));

    TfrmKestaMain window(settings, nullptr);
    window.show();
    window.findChild<QTimer*>("tmrParams")->stop();
    QStringList errors;
    window.SetErrorHandler([&](const QString& error) { errors << error; });
    QString started_in;
    // Picks the file once the dialog shows.
    std::function<void()> pick = [&] {
      // actOpenFileExecute does not return until the dialog closes, so this runs from a timer
      // inside that wait and sets itself again every 50 ms until the dialog is visible.
      auto* dialog = window.findChild<QFileDialog*>();
      if (dialog == nullptr || !dialog->isVisible()) return QTimer::singleShot(50, &window, pick);
      // The starting folder has to be read before the next step changes it.
      started_in = dialog->directory().absolutePath();
      // Typed as a user does (selectFile leaves a focused name field alone).
      dialog->setDirectory(picked_folder);
      dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QStringLiteral("Fête #1.avi"));
      static_cast<QDialog*>(dialog)->accept();  // QFileDialog hides it; its checks still run
    };
    QTimer::singleShot(50, &window, pick);
    window.actOpenFileExecute();
    QCOMPARE(started_in, starts_there ? folder : QDir::homePath());
    // The file chosen was handed to the batch (it is no movie, so it fails).
    QTRY_COMPARE(errors.size(), 1);
    // The error begins with the full path, which shows that the blank, the # and the accented
    // letter reached the batch unchanged.
    QVERIFY2(errors[0].startsWith(picked), qPrintable(errors[0]));
    window.SaveFormStorage();
    QCOMPARE(OpenAppStorage()->value("MainForm/OpenFileDlg_InitialDir").toString(), picked_folder);
  }

  // Only a program in an installed layout can uninstall itself.
  void InstallPrefixFromTheLayout_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("installed");
    const QString entry = "share/applications/org.orlanfield.Kesta.desktop";
    // The prefix is the folder above bin, and it counts only if the desktop entry lies at its
    // place below that same folder. The other rows each break one of these conditions.
    QTest::newRow("installed") << "bin/kesta" << entry << true;
    QTest::newRow("a build folder") << "build/app/kesta" << entry << false;
    QTest::newRow("bin without the desktop entry") << "bin/kesta" << "" << false;
    QTest::newRow("another folder beside the entry") << "libexec/kesta" << entry << false;
  }

  void InstallPrefixFromTheLayout() {
    QFETCH(QString, program);
    QFETCH(QString, entry);
    QFETCH(bool, installed);
    const std::filesystem::path prefix = environment_.NewFolder(std::string("prefix ") + QTest::currentDataTag());
    for (const QString& file : {program, entry}) {
      if (file.isEmpty()) continue;
      std::filesystem::create_directories((prefix / file.toStdString()).parent_path());
      // Opening for writing creates an empty file, which is enough because only the layout is
      // under test.
      QFile(Path(prefix / file.toStdString())).open(QIODevice::WriteOnly);
    }
    QCOMPARE(InstallPrefix(Path(prefix / program.toStdString())), installed ? Path(prefix) : QString());
  }

  // Exit asks nothing and ends at once, but first saves the settings and the
  // window's state: the recent files and the Open dialog's folder.
  void ExitEndsAtOnceAndKeepsTheRecentFiles() {
    OpenAppStorage()->clear();
    // The dialog is never opened in this test, so the folder must survive by being read when the
    // window shows and written back on Exit.
    OpenAppStorage()->setValue("MainForm/OpenFileDlg_InitialDir", Path(environment_.Folder()));
    FakeSettingsLink settings;
    TfrmKestaMain window(settings, nullptr);
    window.show();
    window.findChild<QTimer*>("tmrParams")->stop();
    // The batch reports each movie it takes, as it does before making its frames.
    emit window.Batch().FileLoading(QStringLiteral("/movies/indexed one.avi"));
    emit window.Batch().FileLoading(QStringLiteral("/movies/indexed two.avi"));
    int code = -1;
    QStringList stored_at_exit;
    // The handler stands in for ending the process, so the test goes on. It reads the storage at
    // the moment of the call, which proves that the list was saved before the exit and not after
    // it. The code starts at -1, so a handler that is never called cannot pass for exit code 0.
    window.SetExitProcess([&](int exit_code) {
      code = exit_code;
      TRecentFiles stored;
      stored.Load(*OpenAppStorage(), "MainForm/TfrmKestaMain.RecentsManager");
      stored_at_exit = stored.Items();
    });
    window.findChild<QAction*>("actExit")->trigger();
    QCOMPARE(code, 0);
    QCOMPARE(settings.saved, 1);
    QCOMPARE(stored_at_exit, (QStringList{"/movies/indexed two.avi", "/movies/indexed one.avi"}));
    QCOMPARE(OpenAppStorage()->value("MainForm/OpenFileDlg_InitialDir").toString(), Path(environment_.Folder()));
  }

  // A window that was never shown has read no stored values: Exit leaves them as they are.
  void ExitBeforeTheWindowShowedKeepsTheStoredList() {
    OpenAppStorage()->clear();
    TRecentFiles earlier;
    earlier.Add(QStringLiteral("/movies/earlier.avi"));
    earlier.Save(*OpenAppStorage(), "MainForm/TfrmKestaMain.RecentsManager");
    FakeSettingsLink settings;
    TfrmKestaMain window(settings, nullptr);
    window.SetExitProcess([](int) {});
    // The window's own list is still empty because it was never shown; saving it here would wipe
    // the stored one.
    window.findChild<QAction*>("actExit")->trigger();
    TRecentFiles stored;
    stored.Load(*OpenAppStorage(), "MainForm/TfrmKestaMain.RecentsManager");
    QCOMPARE(stored.Items(), QStringList{"/movies/earlier.avi"});
  }
};

}  // namespace kesta

// This macro makes the QApplication before the test object, as widgets need one to exist first.
QTEST_MAIN(kesta::MainWindowTest)
#include "MainWindowTest.moc"
