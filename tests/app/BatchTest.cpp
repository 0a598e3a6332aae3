// The batch controller with the real settings dialog and generated movies,
// alone and as the main window shows it.
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QGuiApplication>
#include <QAction>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

#include "AppTestSupport.h"
#include "tools/TestMovie.h"
#include "app/BatchController.h"
#include "app/MainWindow.h"
#include "app/SettingsDialogLink.h"
#include "app/StartUp.h"
#include "core/Format.h"
#include "core/Globals.h"
#include "settings/FormStorage.h"
#include "settings/ResolutionTemplates.h"
#include "render/StagingFolder.h"
#include "settings/SettingsDialog.h"

namespace kesta {
namespace fs = std::filesystem;

class BatchTest : public QObject {
  Q_OBJECT

  AppTestEnvironment environment_;
  fs::path movies_;
  fs::path short_movie_;   // 2 seconds, 320 x 240
  fs::path twenty_;        // 20 seconds
  fs::path pal_;           // 720 x 576

  static QString Text(const fs::path& path) { return QString::fromStdString(path.string()); }

  // Runs a batch on the window's controller until it has ended.
  static void RunBatch(TfrmKestaMain& window, const QStringList& files) {
    window.RequestIndexing(files);
    QTRY_VERIFY_WITH_TIMEOUT(!window.Batch().Busy(), 60000);
  }

  // The controller with the real dialog and no window.
  struct Controller {
    TfrmSettings dialog;
    TSettingsDialogLink link{dialog};
    BatchController batch{link};
    Controller() { dialog.LoadSettings(); }
    void Run(const QStringList& files) {
      batch.Request(files);
      QTRY_VERIFY_WITH_TIMEOUT(!batch.Busy(), 60000);
    }
  };

  // A copy of a movie in a folder of its own, so each run writes its own output.
  fs::path Copy(const fs::path& movie, const std::string& name) {
    const char* tag = QTest::currentDataTag();
    const fs::path folder = environment_.NewFolder(QTest::currentTestFunction() + std::string("-") +
                                                   (tag != nullptr ? tag : "") + "-" + name);
    const fs::path copy = folder / name;
    fs::copy_file(movie, copy);
    return copy;
  }

private slots:
  void initTestCase() {
    movies_ = environment_.NewFolder("movies");
    short_movie_ = MakeMovie(movies_, "short.avi", "avi-mpeg4", 320, 240, 2);
    twenty_ = MakeMovie(movies_, "twenty.avi", "avi-mpeg4", 160, 120, 20);
    pal_ = MakeMovie(movies_, "pal.avi", "avi-mpeg4", 720, 576, 1);
  }

  void init() { OpenAppStorage()->clear(); }

  void BatchOfThree() {
    TKestaProgram program;
    TfrmKestaMain& window = program.MainWindow();
    PrepareDialog(program.Settings(), "25", "Percent");
    const QStringList files{Text(Copy(short_movie_, "one.avi")), Text(Copy(short_movie_, "two  blanks.avi")),
                            Text(Copy(short_movie_, QStringLiteral("drei-é#%.avi").toStdString()))};
    QStringList titles;
    QObject scope;  // ends the connection with the test
    connect(&window, &QWidget::windowTitleChanged, &scope, [&](const QString& title) { titles << title; });
    QStringList status;
    connect(window.statusBar(), &QStatusBar::messageChanged, &scope, [&](const QString& text) { status << text; });

    window.show();  // as at start-up: the window's stored values are read at its first showing
    window.findChild<QTimer*>("tmrParams")->stop();
    const QString settings_title = program.Settings().windowTitle();
    RunBatch(window, files);

    // The window's own title counts files as the status bar does while each
    // movie runs, its percentages after the count; after the batch it is the
    // caption of the movie opened last.
    QStringList shown;
    for (const QString& title : titles) {
      const QString counted = title.section(u':', 0, 0);
      if (shown.isEmpty() || shown.last() != counted) shown << counted;
    }
    QCOMPARE(shown, (QStringList{"Kesta - Indexing 1/3", "Kesta - Indexing 2/3", "Kesta - Indexing 3/3",
                                 QString::fromUtf8("Kesta - drei-é#%.avi")}));
    QVERIFY(titles.contains(QStringLiteral("Kesta - Indexing 1/3: 100%")));
    QVERIFY(titles.contains(QStringLiteral("Kesta - Indexing 3/3: 0%")));
    QVERIFY(!titles.join(u'|').contains(QStringLiteral("Kesta Video Indexer - ")));
    // The bar names each movie as it starts and says at the end how the batch went.
    QCOMPARE(status, (QStringList{"Indexing 1/3 - " + files[0], "Indexing 2/3 - " + files[1], "Indexing 3/3 - " + files[2],
                                  "Processed 3 files"}));
    QCOMPARE(window.ApplicationHint(), QStringLiteral("Processed 3 files"));
    QCOMPARE(window.windowTitle(), QString::fromUtf8("Kesta - drei-é#%.avi"));
    QCOMPARE(window.CurrentFile(), QStringLiteral("Drag and Drop other movies here..."));
    QVERIFY(!window.findChild<QProgressBar*>("pbarFiles")->isVisible());
    QCOMPARE(window.AnimString(), QStringLiteral("0"));
    // The settings dialog's title carries no movie and no percentage.
    QCOMPARE(program.Settings().windowTitle(), settings_title);
    // Newest first, and each page holds its movie's frames.
    QCOMPARE(window.Recents().Items(), (QStringList{files[2], files[1], files[0]}));
    // Each page holds its movie's frames and was opened once its movie was done.
    const std::vector<fs::path> opened = environment_.Opened();
    for (const QString& file : files) {
      const fs::path movie = file.toStdString();
      const fs::path folder = movie.parent_path() / ("Index of " + movie.stem().string());
      QVERIFY2(fs::exists(folder / "index.html"), folder.string().c_str());
      QCOMPARE(std::count(opened.begin(), opened.end(), folder / "index.html"), 1);
    }

    // The recent files survive a restart.
    QVERIFY(window.close());
    TKestaProgram restarted;
    restarted.MainWindow().show();
    QCOMPARE(restarted.MainWindow().Recents().Items(), (QStringList{files[2], files[1], files[0]}));
    restarted.MainWindow().findChild<QTimer*>("tmrParams")->stop();
  }

  // A recent file chosen in the menu runs as a batch of one: the same gauge,
  // status and title as a drop, and the idle look follows.
  void RecentFileFromTheMenu() {
    TKestaProgram program;
    TfrmKestaMain& window = program.MainWindow();
    PrepareDialog(program.Settings(), "25", "Percent");
    const QString movie = Text(Copy(short_movie_, "recent.avi"));
    RunBatch(window, {movie});
    window.statusBar()->showMessage(QStringLiteral("before"));
    QStringList titles;
    QObject scope;
    connect(&window, &QWidget::windowTitleChanged, &scope, [&](const QString& title) { titles << title; });
    bool gauge_shown = false;
    connect(window.findChild<QProgressBar*>("pbarFiles"), &QProgressBar::valueChanged, &scope,
            [&] { gauge_shown = gauge_shown || !window.findChild<QProgressBar*>("pbarFiles")->isHidden(); });

    QMenu* recent = window.findChild<QMenu*>("mnuRecentDelimiter");
    QVERIFY(recent->isEnabled());
    QCOMPARE(recent->actions().size(), 1);
    QCOMPARE(recent->actions()[0]->text(), "&1 " + movie);
    recent->actions()[0]->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!window.Batch().Busy(), 60000);

    QVERIFY(gauge_shown);
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Processed 1 file"));
    QCOMPARE(titles.first(), QStringLiteral("Kesta - Indexing 1/1"));
    QVERIFY(titles.contains(QStringLiteral("Kesta - Indexing 1/1: 100%")));
    QCOMPARE(titles.last(), QStringLiteral("Kesta - recent.avi"));
    QCOMPARE(window.CurrentFile(), QStringLiteral("Drag and Drop other movies here..."));
  }

  // A missing or unreadable file, from any source, fails with a message naming
  // it: nothing is written for it, an earlier result stays as it was, no
  // setting changes, and the batch goes on with the next file.
  void MissingOrUnreadableFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "missing" << "No such file or directory";
    QTest::newRow("a folder") << "folder" << "Is a directory";
    if (geteuid() != 0) QTest::newRow("no read access") << "unreadable" << "Permission denied";
  }

  void MissingOrUnreadableFile() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const fs::path folder = environment_.NewFolder("unreadable-" + kind.toStdString());
    const fs::path movie = folder / "Fête #1 100%.avi";
    if (kind == "folder") fs::create_directory(movie);
    if (kind == "unreadable") {
      fs::copy_file(short_movie_, movie);
      fs::permissions(movie, fs::perms::none);
    }
    // An earlier, good result of the same movie.
    const fs::path result = folder / "Index of Fête #1 100%";
    fs::create_directory(result);
    std::ofstream(result / "index.html") << "the earlier page";
    const QString after = Text(Copy(short_movie_, "after.avi"));

    Controller controller;
    PrepareDialog(controller.dialog, "100", "Percent");
    const TSettings before = controller.link.StoreSettings();
    QSignalSpy failed(&controller.batch, &BatchController::FileFailed);
    QSignalSpy ended(&controller.batch, &BatchController::BatchEnded);
    controller.Run({Text(movie), after});

    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed[0][1].toString(), Text(movie) + ": " + reason);
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended[0][1].toBool(), false);
    QCOMPARE(controller.dialog.edIndexEveryCount->text(), QStringLiteral("100"));
    QCOMPARE(controller.link.StoreSettings().ReadValue("IndexEveryCount"), before.ReadValue("IndexEveryCount"));
    QVERIFY(controller.dialog.HintQueued());  // the next file's schedule fell back
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(result)) left.push_back(entry.path().filename().string());
    QCOMPARE(left, std::vector<std::string>{"index.html"});
    QCOMPARE(FrameNumbersIn(fs::path(after.toStdString()).parent_path() / "Index of after").size(), std::size_t{20});
    if (kind == "unreadable") fs::permissions(movie, fs::perms::owner_all);
  }

  // Answers the question box that is about to show with Button.
  static void AnswerNextQuestion(QMessageBox::StandardButton button, QString* text, QMessageBox::StandardButton* default_button) {
    QTimer::singleShot(50, qApp, [=] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return AnswerNextQuestion(button, text, default_button);
      *text = box->text();
      *default_button = box->standardButton(box->defaultButton());
      box->button(button)->click();
    });
  }

  // The folder's frame images and whether the page links every one of them (and its thumbnail).
  static std::size_t WholePageFrames(const fs::path& folder) {
    const std::vector<std::int64_t> frames = FrameNumbersIn(folder);
    std::ifstream in(folder / "index.html");
    const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t linked = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().extension() != ".jpg") continue;
      if (page.find(entry.path().filename().string()) == std::string::npos) return 0;
      ++linked;
    }
    return linked == 2 * frames.size() ? frames.size() : 0;
  }

  // Stopping a run, by the menu's "Stop Indexing", by Esc, or by closing the
  // window and answering Yes, finishes the frame being made and writes the page
  // of the frames done beside the earlier result, which stays as it was;
  // nothing queued runs and the idle look comes back. The window says at once
  // that it stops and how many files it drops, and afterwards where it stopped.
  void StopDuringABatch_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("menu") << "menu";
    QTest::newRow("escape") << "escape";
    QTest::newRow("close, yes") << "close";
    QTest::newRow("Alt+X, yes") << "exit";
  }

  void StopDuringABatch() {
    QFETCH(QString, how);
    TKestaProgram program;
    TfrmKestaMain& window = program.MainWindow();
    PrepareDialog(program.Settings(), "1", "Percent");
    const fs::path movie = Copy(twenty_, "stopping.avi");
    const QString later = Text(Copy(short_movie_, "later.avi"));
    const fs::path earlier = movie.parent_path() / "Index of stopping";
    const fs::path kept = movie.parent_path() / "Index of stopping (stopped)";
    fs::create_directory(earlier);
    std::ofstream(earlier / "index.html") << "the earlier page";
    window.show();
    window.findChild<QTimer*>("tmrParams")->stop();
    QAction* stop = window.findChild<QAction*>("actStop");
    QVERIFY(!stop->isVisible());
    QString question;
    QMessageBox::StandardButton default_button = QMessageBox::NoButton;
    int exit_code = -1;
    std::size_t frames_at_exit = 0;
    bool shown_at_exit = true;
    // The process would end here: the page must be whole by then, and the window gone.
    window.SetExitProcess([&](int code) {
      exit_code = code;
      frames_at_exit = WholePageFrames(kept);
      shown_at_exit = window.isVisible();
    });
    int reports = 0;
    QObject scope;
    connect(window.findChild<QProgressBar*>("pbarFiles"), &QProgressBar::valueChanged, &scope, [&] {
      if (++reports != 3) return;
      QTimer::singleShot(0, &window, [&] {
        QVERIFY(stop->isVisible());
        QVERIFY(window.findChild<QMenu*>("popTray")->actions().contains(stop));
        window.RequestIndexing({later});
        if (how == "menu") {
          stop->trigger();
        } else if (how == "escape") {
          QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
          QApplication::sendEvent(&window, &escape);
        }
        if (how == "menu" || how == "escape") {
          // Before the worker has finished its frame.
          QVERIFY(window.Batch().Busy());
          QCOMPARE(window.CurrentMessage(), QStringLiteral("Stopping after this frame\u2026; 1 file not indexed"));
        } else if (how == "close") {
          AnswerNextQuestion(QMessageBox::Yes, &question, &default_button);
          window.close();
        } else {
          AnswerNextQuestion(QMessageBox::Yes, &question, &default_button);
          window.findChild<QAction*>("actExit")->trigger();
        }
      });
    });
    window.RequestIndexing({Text(movie)});
    QTRY_VERIFY_WITH_TIMEOUT(!window.Batch().Busy(), 60000);

    const std::size_t frames = WholePageFrames(kept);
    QVERIFY2(frames >= 2 && frames < 100, qPrintable(QString::number(frames)));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(earlier)) left.push_back(entry.path().filename().string());
    QCOMPARE(left, std::vector<std::string>{"index.html"});
    // A stopped run's page is not opened, whether the program goes on or quits.
    for (const fs::path& opened : environment_.Opened()) QVERIFY(opened.parent_path() != kept);
    if (how == "menu" || how == "escape") {
      QCOMPARE(window.statusBar()->toolTip(),
               QStringLiteral("Stopped after %1 of 100 frames of stopping.avi; 1 file not indexed; the frames done are in %2")
                   .arg(frames)
                   .arg(Text(kept)));
      // At the window's first-run width the folder is shortened, not the sentence.
      window.resize(658, 514);
      const QString shown = window.statusBar()->currentMessage();
      QVERIFY2(shown.startsWith(QStringLiteral("Stopped after %1 of 100 frames of stopping.avi; 1 file not indexed; "
                                               "the frames done are in ").arg(frames)) &&
                   shown.contains(u'\u2026') && shown.endsWith(u')'),
               qPrintable(shown));
    }
    QVERIFY(!fs::exists(fs::path(later.toStdString()).parent_path() / "Index of later"));
    QCOMPARE(window.Batch().QueuedRequests(), 0);
    QCOMPARE(window.CurrentFile(), QStringLiteral("Drag and Drop other movies here..."));
    QCOMPARE(window.windowTitle(), QStringLiteral("Kesta - stopping.avi"));
    QVERIFY(!stop->isVisible());
    if (how == "close" || how == "exit") {
      QCOMPARE(question, QStringLiteral("Indexing is in progress. Stop and quit?"));
      QCOMPARE(default_button, QMessageBox::No);
    }
    const bool quitting = how == "close" || how == "exit";
    QCOMPARE(window.isVisible(), !quitting);
    QCOMPARE(exit_code, how == "exit" ? 0 : -1);
    if (how == "exit") {
      QCOMPARE(frames_at_exit, frames);
      QVERIFY(!shown_at_exit);
    }
  }

  // Closing during a run and answering No changes nothing: the batch goes on to its end.
  void CloseDuringABatchAnsweredNo() {
    TKestaProgram program;
    TfrmKestaMain& window = program.MainWindow();
    // Enough captures that the batch still runs when the question comes, however fast the decoders are.
    PrepareDialog(program.Settings(), "5", "Percent");
    const fs::path movie = Copy(short_movie_, "kept.avi");
    window.show();
    window.findChild<QTimer*>("tmrParams")->stop();
    QString question;
    QMessageBox::StandardButton default_button = QMessageBox::NoButton;
    QObject scope;
    bool asked = false;
    connect(window.findChild<QProgressBar*>("pbarFiles"), &QProgressBar::valueChanged, &scope, [&] {
      if (std::exchange(asked, true)) return;
      QTimer::singleShot(0, &window, [&] {
        AnswerNextQuestion(QMessageBox::No, &question, &default_button);
        QVERIFY(!window.close());
      });
    });
    RunBatch(window, {Text(movie)});
    QCOMPARE(question, QStringLiteral("Indexing is in progress. Stop and quit?"));
    QVERIFY(window.isVisible());
    QCOMPARE(window.ApplicationHint(), QStringLiteral("Processed 1 file"));
    program.Settings().StoreSettings();
    QCOMPARE(FrameNumbersIn(movie.parent_path() / "Index of kept"), PlannedPositions(movie, program.Settings().Settings()));
  }

  // The schedule does not fit the movie: a hint is left, the schedule falls back
  // to every 5 percent, the dialog is shown and the movie is indexed all the same.
  void ScheduleLongerThanTheMovie_data() {
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("seconds");
    QTest::newRow("100 percent") << "100" << "Percent" << "~20,00 sec.";
    QTest::newRow("30 seconds of 20") << "30" << "Second" << "~30,00 sec.";
  }

  void ScheduleLongerThanTheMovie() {
    QFETCH(QString, count);
    QFETCH(QString, unit);
    QFETCH(QString, seconds);
    SetDecimalSeparator(',');
    TKestaProgram program;
    TfrmKestaMain& window = program.MainWindow();
    TfrmSettings& dialog = program.Settings();
    PrepareDialog(dialog, count, unit);
    const fs::path movie = Copy(twenty_, "twenty.avi");

    QString animation;
    QObject scope;
    connect(&window.Batch(), &BatchController::FileRendering, &scope, [&] { animation = window.AnimString(); });
    RunBatch(window, {Text(movie)});
    SetDecimalSeparator('.');

    // The hint says what this movie got; the dialog keeps what the user set.
    QVERIFY(dialog.HintQueued());
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.edIndexEveryCount->text(), count);
    QCOMPARE(dialog.cbIndexEveryUnit->currentText(), unit);
    QCOMPARE(animation, QStringLiteral("4A4A4A44444"));
    QVERIFY2(dialog.balloon->Text().startsWith("The Calculated Indexing time of " + seconds + " exceeds the file time."),
             qPrintable(dialog.balloon->Text()));
    QCOMPARE(dialog.balloon->Title(), QStringLiteral("Out of range"));
    QCOMPARE(FrameNumbersIn(movie.parent_path() / "Index of twenty").size(), std::size_t{20});
    dialog.hide();
  }

  // With the "Default" template the output takes the movie's own frame size.
  void DefaultTemplateTakesTheMovieSize() {
    Controller controller;
    TfrmSettings& dialog = controller.dialog;
    PrepareDialog(dialog, "50", "Percent");
    dialog.cbResolutionTemplates->setCurrentIndex(0);
    const fs::path movie = Copy(pal_, "pal.avi");
    controller.Run({Text(movie)});
    // The dialog shows the size; the job took it as data, so the frames have it.
    QCOMPARE(dialog.edWidth->text(), QStringLiteral("720"));
    QCOMPARE(dialog.edHeight->text(), QStringLiteral("576"));
    int frames = 0;
    for (const auto& entry : fs::directory_iterator(movie.parent_path() / "Index of pal")) {
      const std::string name = entry.path().filename().string();
      if (entry.path().extension() != ".jpg" || name.rfind("tmb_", 0) == 0) continue;
      QCOMPARE(QImage(QString::fromStdString(entry.path().string())).size(), QSize(720, 576));
      ++frames;
    }
    QVERIFY(frames > 0);
  }

  // A drop with Ctrl held shows the settings and starts at once; what is
  // changed in the dialog while the first movie runs applies to the movies
  // not yet started.
  void CtrlDropTakesDialogChangesForTheMoviesNotStarted() {
    TKestaProgram program;
    TfrmKestaMain& window = program.MainWindow();
    TfrmSettings& dialog = program.Settings();
    PrepareDialog(dialog, "50", "Percent");
    dialog.cbRenderer->setCurrentIndex(0);  // frame files
    dialog.cbResolutionTemplates->setCurrentIndex(kTemplateCustom);
    dialog.edWidth->setText("160");
    dialog.edHeight->setText("120");
    const QStringList files{Text(Copy(short_movie_, "first.avi")), Text(Copy(short_movie_, "second.avi")),
                            Text(Copy(short_movie_, "third.avi"))};
    int started = -1;
    QObject scope;
    connect(&window.Batch(), &BatchController::FileStarted, &scope, [&](int index) { started = index; });
    connect(&window.Batch(), &BatchController::FrameProgress, &scope, [&] {
      if (started != 0 || dialog.edWidth->text() == "200") return;
      dialog.edWidth->setText("200");
      dialog.edHeight->setText("150");
    });

    QMimeData data;
    QList<QUrl> urls;
    for (const QString& file : files) urls << QUrl::fromLocalFile(file);
    data.setUrls(urls);
    QWidget* panel = window.findChild<QWidget*>("pnlDragAndDrop");
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(panel, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(panel, &drop);
    QTRY_VERIFY(window.Batch().Busy());
    QVERIFY(dialog.isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!window.Batch().Busy(), 60000);
    QCOMPARE(dialog.edWidth->text(), QStringLiteral("200"));

    const QSize expected[] = {{160, 120}, {200, 150}, {200, 150}};
    for (int i = 0; i < 3; ++i) {
      const fs::path movie = files[i].toStdString();
      const fs::path folder = movie.parent_path() / ("Index of " + movie.stem().string());
      int frames = 0;
      for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename() == kOwnerMarkName) continue;  // whose folder it is, no picture
        QCOMPARE(QImage(QString::fromStdString(entry.path().string())).size(), expected[i]);
        ++frames;
      }
      QCOMPARE(frames, 2);
    }
    dialog.hide();
  }

  // With blank frames skipped, the window says how many captures stayed blank:
  // 12 seconds black from 1 to 5 s and from 6 to 10 s, a capture every 10
  // frames. A capture moves less than half the way to its neighbours (under 5
  // frames), so those at 40 to 140 and 190 to 290 stay blank: 22 of 36;
  // asked to, the run leaves them out.
  void CapturesThatStayedBlankAreCounted_data() {
    QTest::addColumn<bool>("leave_out");
    QTest::addColumn<QString>("said");
    QTest::addColumn<int>("frames");
    QTest::newRow("kept") << false << "22 of 36 captures stayed blank" << 36;
    QTest::newRow("left out") << true << "22 of 36 captures stayed blank and were left out" << 14;
  }

  void CapturesThatStayedBlankAreCounted() {
    QFETCH(bool, leave_out);
    QFETCH(QString, said);
    QFETCH(int, frames);
    TestMovieOptions options = TestMoviePreset("avi-mpeg4");
    options.width = 160;
    options.height = 120;
    options.frame_count = 360;
    options.flat_stretches = {{30, 150, 16}, {180, 300, 16}};
    const fs::path movie = environment_.NewFolder(std::string("blank ") + QTest::currentDataTag()) / "dark.avi";
    MakeTestMovie(movie, options);
    TKestaProgram program;
    TfrmKestaMain& window = program.MainWindow();
    TfrmSettings& dialog = program.Settings();
    PrepareDialog(dialog, "10", "Frame");
    dialog.cbRenderer->setCurrentIndex(0);
    dialog.cbSkipBlankFrames->setChecked(true);
    dialog.cbLeaveOutBlankFrames->setChecked(leave_out);
    window.show();
    window.findChild<QTimer*>("tmrParams")->stop();
    QSignalSpy done(&window.Batch(), &BatchController::FileDone);
    RunBatch(window, {Text(movie)});
    QCOMPARE(done.size(), 1);
    QCOMPARE(done[0][1].toString(), said);
    QCOMPARE(window.statusBar()->toolTip(), "Processed 1 file - dark.avi: " + said);
    QCOMPARE(FrameNumbersIn(movie.parent_path() / "Index of dark").size(), static_cast<std::size_t>(frames));
  }

  // A request made while a batch runs waits and then runs, in order.
  void RequestDuringABatchWaits() {
    TKestaProgram program;
    TfrmKestaMain& window = program.MainWindow();
    PrepareDialog(program.Settings(), "25", "Percent");
    const QString first = Text(Copy(short_movie_, "first.avi"));
    const QString second = Text(Copy(short_movie_, "second.avi"));
    const QString third = Text(Copy(short_movie_, "third.avi"));
    int waiting = -1;
    QString waiting_text;
    bool asked = false;
    QObject scope;
    connect(window.statusBar(), &QStatusBar::messageChanged, &scope, [&](const QString& text) {
      if (asked || !text.startsWith("Indexing 1/1")) return;
      asked = true;
      // Events run during the batch: a drop and a recent file arrive now.
      QTimer::singleShot(0, &window, [&] {
        window.RequestIndexing({second});
        window.RecentsManagerClick(third);
        waiting = window.Batch().QueuedRequests();
        waiting_text = window.findChild<QLabel*>("lblQueued")->text();
      });
    });
    RunBatch(window, {first});
    QCOMPARE(waiting, 2);
    QCOMPARE(waiting_text, QStringLiteral("2 batches waiting"));
    QCOMPARE(window.Batch().QueuedRequests(), 0);
    QCOMPARE(window.Recents().Items(), (QStringList{third, second, first}));
    QVERIFY(!window.findChild<QLabel*>("lblQueued")->isVisible());
  }

  // Pictures of any type that cannot be written (a disk that takes no more)
  // fail the movie: the batch ends with a message naming the movie, how many
  // pictures failed and why; nothing is opened and no result is left.
  void PicturesThatCannotBeWrittenFailTheMovie_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("extension");
    QTest::newRow("jpg") << 0 << ".jpg";
    QTest::newRow("png") << 1 << ".png";
    QTest::newRow("gif") << 2 << ".gif";
  }

  void PicturesThatCannotBeWrittenFailTheMovie() {
    QFETCH(int, type);
    QFETCH(QString, extension);
    const fs::path movie = Copy(short_movie_, "full disk.avi");
    Controller controller;
    PrepareDialog(controller.dialog, "50", "Percent");
    controller.dialog.cbRenderer->setCurrentIndex(0);  // frame files
    controller.dialog.cbFileType->setCurrentIndex(type);
    QSignalSpy failed(&controller.batch, &BatchController::FileFailed);
    const std::size_t opened = environment_.Opened().size();

    // Files of this process may not grow at all; SIGXFSZ is ignored, so writes fail with EFBIG.
    const auto previous_handler = signal(SIGXFSZ, SIG_IGN);
    rlimit original{};
    getrlimit(RLIMIT_FSIZE, &original);
    const rlimit nothing{0, original.rlim_max};
    setrlimit(RLIMIT_FSIZE, &nothing);
    controller.Run({Text(movie)});
    setrlimit(RLIMIT_FSIZE, &original);
    signal(SIGXFSZ, previous_handler);

    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed[0][0].toString(), Text(movie));
    const QString message = failed[0][1].toString();
    // Every picture failed; the first is named with the reason.
    const QRegularExpression expected("^" + QRegularExpression::escape(Text(movie)) +
                                      ": ([0-9]+) of \\1 pictures could not be written: Cannot write \".*" +
                                      QRegularExpression::escape(extension) + "\": .*File too large$");
    QVERIFY2(expected.match(message).hasMatch(), qPrintable(message));
    QCOMPARE(environment_.Opened().size(), opened);
    QCOMPARE(std::distance(fs::directory_iterator(movie.parent_path()), fs::directory_iterator()), 1);
  }

  // A file the media layer cannot play fails, the batch goes on with the next
  // and at its end one message names every failed file with its reason; the
  // idle look follows.
  void AFailedMovieNeverEndsTheBatch() {
    const fs::path folder = environment_.NewFolder("unplayable");
    const fs::path text_file = folder / "notes.avi";
    std::ofstream(text_file) << "not a movie\n";

    TKestaProgram program;
    TfrmKestaMain& window = program.MainWindow();
    PrepareDialog(program.Settings(), "25", "Percent");
    QStringList errors;
    window.SetErrorHandler([&](const QString& message) { errors << message; });
    const QString before = Text(Copy(short_movie_, "before.avi"));
    const QString after = Text(Copy(short_movie_, "after.avi"));
    RunBatch(window, {before, Text(text_file), after});

    QCOMPARE(errors, QStringList{"1 of 3 files could not be indexed:\n\n" + Text(text_file) +
                                 ": not a movie, sound or picture file that can be read"});
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("2 of 3 files indexed; 1 failed"));
    QCOMPARE(window.CurrentFile(), QStringLiteral("Drag and Drop other movies here..."));
    QVERIFY(!window.findChild<QProgressBar*>("pbarFiles")->isVisible());
    QCOMPARE(window.AnimString(), QStringLiteral("0"));
    QCOMPARE(FrameNumbersIn(fs::path(after.toStdString()).parent_path() / "Index of after").size(), std::size_t{4});
  }

  // A schedule that does not fit one movie falls back for that movie alone: at
  // every 1 minute a 10-second clip is indexed every 5 percent (the dialog
  // shows the hint while it runs), the 2-minute movie after it gets the 2 frames it gets
  // alone, and after a normal close the stored schedule is still every 1 minute.
  void AFallbackIsTheMoviesAlone() {
    const fs::path folder = environment_.NewFolder("fallback");
    const fs::path clip = MakeMovie(folder, "clip.avi", "avi-mpeg4", 64, 48, 10);
    const fs::path movie = MakeMovie(folder, "movie.avi", "avi-mpeg4", 64, 48, 120);
    {
      TKestaProgram program;
      TfrmKestaMain& window = program.MainWindow();
      TfrmSettings& dialog = program.Settings();
      window.show();
      window.findChild<QTimer*>("tmrParams")->stop();
      PrepareDialog(dialog, "1", "Minute");
      dialog.StoreSettings();
      const std::vector<std::int64_t> alone = PlannedPositions(movie, dialog.Settings());
      QSignalSpy fell_back(&window.Batch(), &BatchController::ScheduleFellBack);
      RunBatch(window, {Text(clip), Text(movie)});

      QCOMPARE(fell_back.size(), 1);
      QCOMPARE(FrameNumbersIn(folder / "Index of clip").size(), std::size_t{20});
      QCOMPARE(alone.size(), std::size_t{2});
      QCOMPARE(FrameNumbersIn(folder / "Index of movie").size(), alone.size());
      QCOMPARE(dialog.edIndexEveryCount->text(), QStringLiteral("1"));
      QCOMPARE(dialog.cbIndexEveryUnit->currentText(), QStringLiteral("Minute"));
      dialog.hide();
      QVERIFY(window.close());
    }
    TKestaProgram restarted;
    QCOMPARE(restarted.Settings().edIndexEveryCount->text(), QStringLiteral("1"));
    QCOMPARE(restarted.Settings().cbIndexEveryUnit->currentText(), QStringLiteral("Minute"));
    restarted.MainWindow().findChild<QTimer*>("tmrParams")->stop();
  }

  // The program started with two movies on its command line indexes both, in
  // order, and every frame image shows the frame the schedule names.
  void CommandLineEndToEnd() {
    const fs::path avi = Copy(MakeMovie(movies_, "e2e.avi", "avi-mpeg4", 320, 240, 4), "e2e.avi");
    const fs::path mp4 = Copy(MakeMovie(movies_, "e2e two.mp4", "mp4", 320, 240, 3), "e2e two.mp4");
    ParamList() = {avi.string(), mp4.string()};
    TKestaProgram program;
    PrepareDialog(program.Settings(), "10", "Percent");
    TfrmKestaMain& window = program.MainWindow();
    window.show();
    QTRY_COMPARE_WITH_TIMEOUT(window.Recents().Items().size(), 2, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!window.Batch().Busy(), 60000);
    ParamList().clear();
    QCOMPARE(window.Recents().Items(), (QStringList{Text(mp4), Text(avi)}));

    program.Settings().StoreSettings();
    for (const fs::path& movie : {avi, mp4}) {
      const std::vector<std::int64_t> planned = PlannedPositions(movie, program.Settings().Settings());
      QCOMPARE(planned.size(), std::size_t{10});
      const fs::path folder = movie.parent_path() / ("Index of " + movie.stem().string());
      QVERIFY(fs::exists(folder / "index.html"));
      QCOMPARE(FrameNumbersIn(folder), planned);
    }
    // Shown again (say, restored from the tray), the window does not index the arguments twice.
    window.hide();
    window.show();
    QTest::qWait(1300);
    QVERIFY(!window.Batch().Busy());
  }
};

}  // namespace kesta

QTEST_MAIN(kesta::BatchTest)
#include "BatchTest.moc"
