// The batch controller with the real settings dialog and generated movies.
#include <QComboBox>
#include <QGuiApplication>
#include <QAction>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <fstream>

#include "AppTestSupport.h"
#include "app/MainWindow.h"
#include "app/StartUp.h"
#include "core/Format.h"
#include "core/Globals.h"
#include "media/FileSource.h"
#include "settings/FormStorage.h"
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
    connect(qGuiApp, &QGuiApplication::applicationDisplayNameChanged, &scope,
            [&] { titles << QGuiApplication::applicationDisplayName(); });
    QStringList status;
    connect(window.statusBar(), &QStatusBar::messageChanged, &scope, [&](const QString& text) { status << text; });

    window.show();  // as at start-up: the window's stored values are read at its first showing
    window.findChild<QTimer*>("tmrParams")->stop();
    window.IndexFiles(files);

    QStringList file_titles;
    for (const QString& title : titles) {
      if (title.contains(u'/')) file_titles << title;
    }
    QCOMPARE(file_titles, (QStringList{"Kesta - Indexing 0/3", "Kesta - Indexing 1/3", "Kesta - Indexing 2/3"}));
    QCOMPARE(status, (QStringList{"Indexing 1/3 - " + files[0], "Indexing 2/3 - " + files[1], "Indexing 3/3 - " + files[2]}));
    QCOMPARE(window.ApplicationHint(), QStringLiteral("Processed 3 files"));
    QCOMPARE(TfrmKestaMain::ApplicationTitle(), QStringLiteral("Kesta Video Indexer"));
    QCOMPARE(window.statusBar()->currentMessage(), "Indexing 3/3 - " + files[2]);
    QCOMPARE(window.CurrentFile(), QStringLiteral("Drag and Drop other movies here..."));
    QVERIFY(!window.findChild<QProgressBar*>("pbarFiles")->isVisible());
    QCOMPARE(window.AnimString(), QStringLiteral("0"));
    QCOMPARE(window.windowTitle(), QString::fromUtf8("Kesta - drei-é#%.avi"));
    // Newest first, and each page holds its movie's frames.
    QCOMPARE(window.Recents().Items(), (QStringList{files[2], files[1], files[0]}));
    for (const QString& file : files) {
      const fs::path movie = file.toStdString();
      const fs::path folder = movie.parent_path() / ("Index of " + movie.stem().string());
      QVERIFY2(fs::exists(folder / "index.html"), folder.string().c_str());
    }

    // The recent files survive a restart.
    QVERIFY(window.close());
    TKestaProgram restarted;
    restarted.MainWindow().show();
    QCOMPARE(restarted.MainWindow().Recents().Items(), (QStringList{files[2], files[1], files[0]}));
    restarted.MainWindow().findChild<QTimer*>("tmrParams")->stop();
  }

  // A recent file chosen in the menu is indexed without the batch's count in
  // the title or the status bar, and the idle look follows.
  void RecentFileFromTheMenu() {
    TKestaProgram program;
    TfrmKestaMain& window = program.MainWindow();
    PrepareDialog(program.Settings(), "25", "Percent");
    const QString movie = Text(Copy(short_movie_, "recent.avi"));
    window.IndexFiles({movie});
    window.statusBar()->showMessage(QStringLiteral("before"));
    QStringList titles;
    QObject scope;
    connect(qGuiApp, &QGuiApplication::applicationDisplayNameChanged, &scope,
            [&] { titles << QGuiApplication::applicationDisplayName(); });
    bool gauge_shown = false;
    connect(window.findChild<QProgressBar*>("pbarFiles"), &QProgressBar::valueChanged, &scope,
            [&] { gauge_shown = gauge_shown || window.findChild<QProgressBar*>("pbarFiles")->isVisible(); });

    QMenu* recent = window.findChild<QMenu*>("mnuRecentDelimiter");
    QVERIFY(recent->isEnabled());
    QCOMPARE(recent->actions().size(), 1);
    QCOMPARE(recent->actions()[0]->text(), "&1 " + movie);
    recent->actions()[0]->trigger();

    QVERIFY(!gauge_shown);
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("before"));
    QVERIFY(titles.contains(QStringLiteral("Kesta - Indexing: 0%")));
    QVERIFY(titles.contains(QStringLiteral("Kesta - Indexing: 100%")));
    QVERIFY(!titles.join(u' ').contains(u'/'));
    QCOMPARE(titles.last(), QStringLiteral("Kesta Video Indexer"));
    QCOMPARE(window.CurrentFile(), QStringLiteral("Drag and Drop other movies here..."));
  }

  // Closing the window while a frame is being made finishes that frame and
  // ends the renderer: the page lists the frames done, and nothing queued runs.
  void CloseDuringABatchLeavesAWholePage() {
    TKestaProgram program;
    TfrmKestaMain& window = program.MainWindow();
    PrepareDialog(program.Settings(), "1", "Percent");
    const fs::path movie = Copy(twenty_, "closing.avi");
    const QString later = Text(Copy(short_movie_, "later.avi"));
    window.show();
    window.findChild<QTimer*>("tmrParams")->stop();
    int reports = 0;
    QObject scope;
    connect(window.findChild<QProgressBar*>("pbarFiles"), &QProgressBar::valueChanged, &scope, [&] {
      if (++reports != 3) return;
      QTimer::singleShot(0, &window, [&] {
        window.RequestIndexing({later});
        window.close();
      });
    });
    window.RequestIndexing({Text(movie)});

    QVERIFY(!window.isVisible());
    QVERIFY(!window.Busy());
    const fs::path folder = movie.parent_path() / "Index of closing";
    const std::vector<std::int64_t> frames = FrameNumbersIn(folder);
    QVERIFY2(frames.size() >= 2 && frames.size() < 100, qPrintable(QString::number(frames.size())));
    const std::string page = [&] {
      std::ifstream in(folder / "index.html");
      return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    std::size_t linked = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().extension() != ".jpg") continue;
      QVERIFY2(page.find(entry.path().filename().string()) != std::string::npos, entry.path().c_str());
      ++linked;
    }
    QCOMPARE(linked, 2 * frames.size());  // each frame and its thumbnail
    QVERIFY(!fs::exists(fs::path(later.toStdString()).parent_path() / "Index of later"));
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

    window.ProcessFile(Text(movie));
    SetDecimalSeparator('.');

    QVERIFY(dialog.HintQueued());
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.edIndexEveryCount->text(), QStringLiteral("5"));
    QCOMPARE(dialog.cbIndexEveryUnit->currentText(), QStringLiteral("Percent"));
    QCOMPARE(window.AnimString(), QStringLiteral("4A4A4A44444"));
    QVERIFY2(dialog.balloon->Text().startsWith("The Calculated Indexing time of " + seconds + " exceeds the file time."),
             qPrintable(dialog.balloon->Text()));
    QCOMPARE(dialog.balloon->Title(), QStringLiteral("Out of range"));
    QCOMPARE(FrameNumbersIn(movie.parent_path() / "Index of twenty").size(), std::size_t{20});
    dialog.hide();
  }

  // With the "Default" template the output takes the movie's own frame size.
  void DefaultTemplateTakesTheMovieSize() {
    TKestaProgram program;
    TfrmSettings& dialog = program.Settings();
    PrepareDialog(dialog, "50", "Percent");
    dialog.cbResolutionTemplates->setCurrentIndex(0);
    const fs::path movie = Copy(pal_, "pal.avi");
    program.MainWindow().ProcessFile(Text(movie));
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
        window.RequestRecentFile(third);
        waiting = window.QueuedRequests();
        waiting_text = window.findChild<QLabel*>("lblQueued")->text();
      });
    });
    window.RequestIndexing({first});
    QCOMPARE(waiting, 2);
    QCOMPARE(waiting_text, QStringLiteral("2 batches waiting"));
    QCOMPARE(window.QueuedRequests(), 0);
    QCOMPARE(window.Recents().Items(), (QStringList{third, second, first}));
    QVERIFY(!window.findChild<QLabel*>("lblQueued")->isVisible());
  }

  // A file the media layer cannot play ends the batch with its message and leaves the idle look.
  void UnplayableFileEndsTheBatch() {
    const fs::path folder = environment_.NewFolder("unplayable");
    const fs::path text_file = folder / "notes.avi";
    std::ofstream(text_file) << "not a movie\n";
    std::string expected;
    try {
      TFileSource source;
      source.SetFileName(text_file);
      source.SetOpen(true);
    } catch (const std::exception& error) {
      expected = error.what();
    }
    QVERIFY(!expected.empty());

    TKestaProgram program;
    TfrmKestaMain& window = program.MainWindow();
    PrepareDialog(program.Settings(), "25", "Percent");
    QStringList errors;
    window.SetErrorHandler([&](const QString& message) { errors << message; });
    const QString after = Text(Copy(short_movie_, "after.avi"));
    window.RequestIndexing({Text(text_file), after});

    QCOMPARE(errors, QStringList{QString::fromStdString(expected)});
    QVERIFY(window.OperationInProgress().isEmpty());
    QVERIFY(!window.Busy());
    QCOMPARE(window.CurrentFile(), QStringLiteral("Drag and Drop other movies here..."));
    QVERIFY(!window.findChild<QProgressBar*>("pbarFiles")->isVisible());
    QCOMPARE(window.AnimString(), QStringLiteral("0"));
    QVERIFY(!fs::exists(fs::path(after.toStdString()).parent_path() / "Index of after"));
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
    QTRY_VERIFY_WITH_TIMEOUT(!window.Busy(), 60000);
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
    QVERIFY(!window.Busy());
  }
};

}  // namespace kesta

QTEST_MAIN(kesta::BatchTest)
#include "BatchTest.moc"
