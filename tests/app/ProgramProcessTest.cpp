// The real kesta program as a user starts it: a second kesta hands its movie
// to the first, a missing movie writes nothing, an unknown option is refused,
// and Exit leaves nothing behind.
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "AppTestSupport.h"
#include "app/RecentFiles.h"
#include "app/SingleInstance.h"

namespace kesta {
namespace fs = std::filesystem;

class ProgramProcessTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  fs::path movies_;
  fs::path movie_;

  fs::path Folder() const { return fs::path(dir_.path().toStdString()); }

  // A fresh home without a Desktop folder and with settings of its own.
  QProcessEnvironment FreshHome(const std::string& name) {
    const fs::path home = Folder() / name;
    fs::create_directories(home / ".config");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", QString::fromStdString(home.string()));
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString((home / ".config").string()));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // The finished index page is not handed to a browser.
    const fs::path bin = home / "bin";
    fs::create_directories(bin);
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nexit 0\n";
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    environment.insert("PATH", QString::fromStdString(bin.string()) + ":" + environment.value("PATH"));
    return environment;
  }

  // Temporary and runtime folders of the program's own, named "tmp-" and
  // "runtime-" + Name, so a test sees what it leaves there; returns them.
  std::pair<fs::path, fs::path> OwnTemporaryFolders(QProcessEnvironment& environment, const std::string& name) {
    const fs::path temp = Folder() / ("tmp-" + name);
    fs::create_directories(temp);
    environment.insert("TMPDIR", QString::fromStdString(temp.string()));
    // Without it Qt itself makes a runtime folder in the temporary folder, as for every program.
    const fs::path runtime = Folder() / ("runtime-" + name);
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
    return {temp, runtime};
  }

  static void Start(QProcess& process, const QProcessEnvironment& environment, const QStringList& arguments,
                    const QString& program = KESTA_PROGRAM) {
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    QVERIFY(process.waitForStarted());
  }

  static void End(QProcess& process) {
    process.kill();
    process.waitForFinished();
  }

  static std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    return names;
  }

private slots:
  void initTestCase() {
    movies_ = Folder() / "movies";
    fs::create_directories(movies_);
    movie_ = MakeMovie(movies_, "Fête de l'été #1.avi", "avi-mpeg4", 160, 120, 2);
  }

  // With a first kesta running, a second one hands its movie over and ends at
  // once; the first indexes it into the Desktop folder it makes in the fresh home.
  void SecondProgramHandsItsMovieOver() {
    const QProcessEnvironment environment = FreshHome("home-two");
    QProcess first;
    Start(first, environment, {});
    // The socket's name follows the settings folder, as the program's does.
    qputenv("XDG_CONFIG_HOME", environment.value("XDG_CONFIG_HOME").toLocal8Bit());
    const QString server = TSingleInstance::ServerName();
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
          QLocalSocket probe;
          probe.connectToServer(server);
          return probe.waitForConnected(100);
        }(),
        20000);

    QProcess second;
    QElapsedTimer clock;
    clock.start();
    Start(second, environment, {QString::fromStdString(movie_.string())});
    QVERIFY(second.waitForFinished(10000));
    qInfo("the second kesta ended after %lld ms", clock.elapsed());
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);

    const fs::path index = fs::path(environment.value("HOME").toStdString()) / "Desktop" / "Index of Fête de l'été #1";
    QTRY_VERIFY_WITH_TIMEOUT(fs::exists(index / "index.html"), 60000);
    QCOMPARE(first.state(), QProcess::Running);
    End(first);
  }

  // A missing movie named on the command line writes nothing and leaves an
  // earlier result as it was.
  void MissingMovieOnTheCommandLine() {
    const QProcessEnvironment environment = FreshHome("home-missing");
    const fs::path home = environment.value("HOME").toStdString();
    const fs::path earlier = home / "Desktop" / "Index of gone";
    fs::create_directories(earlier);
    std::ofstream(earlier / "index.html") << "the earlier page";
    const std::vector<std::string> before = Entries(home);

    QProcess kesta;
    Start(kesta, environment, {QString::fromStdString((movies_ / "gone.mp4").string())});
    QTest::qWait(3000);  // the command line is indexed a second after the window shows
    QCOMPARE(kesta.state(), QProcess::Running);
    End(kesta);
    std::vector<std::string> after = Entries(home);
    // The program's own settings may be written; nothing else.
    const auto settings = [](const std::string& name) { return name.find("/.config") != std::string::npos; };
    std::erase_if(after, settings);
    std::vector<std::string> expected = before;
    std::erase_if(expected, settings);
    QCOMPARE(after, expected);
    std::ifstream page(earlier / "index.html");
    std::string text;
    std::getline(page, text);
    QCOMPARE(text, std::string("the earlier page"));
    QVERIFY(!fs::exists(movies_ / "Index of gone"));
  }

  // Exit ends the program at once: its single-instance socket goes with it,
  // and nothing is left in the temporary folder or the home but its settings.
  void ExitLeavesNothingBehind() {
    QProcessEnvironment environment = FreshHome("home-exit");
    const auto [temp, runtime] = OwnTemporaryFolders(environment, "exit");
    environment.insert("KESTA_DEV_SHOW", "Exit");
    const fs::path home = environment.value("HOME").toStdString();
    const std::vector<std::string> before = Entries(home);

    QProcess kesta;
    Start(kesta, environment, {}, KESTA_SCREENS_PROGRAM);
    // The program listens while it runs.
    QTRY_VERIFY_WITH_TIMEOUT(!fs::is_empty(temp), 20000);
    QVERIFY(kesta.waitForFinished(30000));
    QCOMPARE(kesta.exitCode(), 0);
    QCOMPARE(Entries(temp), std::vector<std::string>{});
    QCOMPARE(Entries(runtime), std::vector<std::string>{});
    std::vector<std::string> after = Entries(home);
    std::erase_if(after, [](const std::string& name) { return name.find("/.config/Orlanfield") != std::string::npos; });
    QCOMPARE(after, before);
  }

  // The recent files the program kept in a home's settings.
  static QStringList StoredRecents(const QProcessEnvironment& environment) {
    QSettings stored(environment.value("XDG_CONFIG_HOME") + "/Orlanfield/Kesta.conf", QSettings::IniFormat);
    TRecentFiles recents;
    recents.Load(stored, "MainForm/TfrmKestaMain.RecentsManager");
    return recents.Items();
  }

  // Exit asks nothing and ends at once, yet the movie indexed before it is in
  // the recent files at the next start.
  void ExitKeepsTheRecentFiles() {
    QProcessEnvironment environment = FreshHome("home-exit-recent");
    environment.insert("KESTA_DEV_SHOW", "ExitAfterBatch");
    QProcess kesta;
    Start(kesta, environment, {QString::fromStdString(movie_.string())}, KESTA_SCREENS_PROGRAM);
    QVERIFY(kesta.waitForFinished(60000));
    QCOMPARE(kesta.exitCode(), 0);
    QCOMPARE(StoredRecents(environment), QStringList{QString::fromStdString(movie_.string())});
  }

  // SIGTERM, as a desktop session sends at logout, ends the program as Exit
  // does: it saves its state and its single-instance socket goes with it.
  void TerminationSavesAndLeavesNoSocket() {
    QProcessEnvironment environment = FreshHome("home-term");
    const fs::path temp = OwnTemporaryFolders(environment, "term").first;
    QProcess kesta;
    Start(kesta, environment, {QString::fromStdString(movie_.string())});
    const fs::path index = fs::path(environment.value("HOME").toStdString()) / "Desktop" / "Index of Fête de l'été #1";
    QTRY_VERIFY_WITH_TIMEOUT(fs::exists(index / "index.html"), 60000);
    QVERIFY(!fs::is_empty(temp));  // the socket
    kesta.terminate();
    QVERIFY(kesta.waitForFinished(30000));
    QCOMPARE(kesta.exitStatus(), QProcess::NormalExit);
    QCOMPARE(kesta.exitCode(), 128 + SIGTERM);
    QCOMPARE(Entries(temp), std::vector<std::string>{});
    QCOMPARE(StoredRecents(environment), QStringList{QString::fromStdString(movie_.string())});
  }

  // Qt's own options go to Qt; any other "-" argument that names no file is
  // refused on standard error, and nothing is made.
  void UnknownOptionIsRefused() {
    const QProcessEnvironment environment = FreshHome("home-option");
    QProcess kesta;
    Start(kesta, environment, {"-style", "fusion", "-stylesheet"});
    QVERIFY(kesta.waitForFinished(30000));
    QCOMPARE(kesta.exitCode(), 2);
    const QString error = QString::fromLocal8Bit(kesta.readAllStandardError());
    QVERIFY2(error.contains("kesta: unknown option: -stylesheet\n"), qPrintable(error));
    QVERIFY(!fs::exists(fs::path(environment.value("HOME").toStdString()) / "Desktop"));
  }
};

}  // namespace kesta

QTEST_GUILESS_MAIN(kesta::ProgramProcessTest)
#include "ProgramProcessTest.moc"
