// kesta --help and --version answer on standard output and end before any
// window is made: the program runs with no display to connect to, where
// making a window would end it with an error.
#include <QProcess>
#include <QTest>

#include "core/Version.h"

namespace kesta {

class InfoOptionsTest : public QObject {
  Q_OBJECT

private slots:
  void answersWithoutAWindow_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("--help") << QStringList{"--help"} << "Usage: kesta [MOVIE]...";
    QTest::newRow("-h") << QStringList{"-h"} << "Usage: kesta [MOVIE]...";
    QTest::newRow("--version") << QStringList{"--version"} << QString(kVersionText);
    QTest::newRow("later arguments are not read") << QStringList{"--version", "movie.mp4"} << QString(kVersionText);
  }

  void answersWithoutAWindow() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, firstLine);
    QProcess kesta;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) environment.remove(name);
    environment.insert("QT_QPA_PLATFORM", "xcb");
    kesta.setProcessEnvironment(environment);
    kesta.start(KESTA_PROGRAM, arguments);
    QVERIFY(kesta.waitForFinished(30000));
    QCOMPARE(kesta.exitStatus(), QProcess::NormalExit);
    QCOMPARE(kesta.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(kesta.readAllStandardOutput()).section('\n', 0, 0), firstLine);
  }
};

}  // namespace kesta

QTEST_APPLESS_MAIN(kesta::InfoOptionsTest)
#include "InfoOptionsTest.moc"
