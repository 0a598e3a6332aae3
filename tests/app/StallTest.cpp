// The interface thread stays responsive while a batch of a 1080p H.264 movie runs.
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include "AppTestSupport.h"
#include "app/BatchController.h"
#include "app/MainWindow.h"
#include "app/StartUp.h"
#include "settings/FormStorage.h"
#include "settings/SettingsDialog.h"

namespace kesta {

class StallTest : public QObject {
  Q_OBJECT

  AppTestEnvironment environment_;

private slots:
  // A 10 ms timer ticks on the interface thread while the batch runs. Anything that holds the
  // event loop delays the next tick by as long, so ticks at 10, 20 and 95 ms give a longest gap of
  // 75.
  void InterfaceKeepsTicking() {
    const std::filesystem::path movie =
        MakeMovie(environment_.NewFolder("stall"), "full hd.mp4", "mp4", 1920, 1080, 2);
    // Emptied before the program is built, so that it cannot start from values stored earlier.
    OpenAppStorage()->clear();
    TKestaProgram program;
    TfrmKestaMain& window = program.MainWindow();
    // Every frame at the movie's own size: grabbing, scaling, captions and encoding of 1080p pictures.
    PrepareDialog(program.Settings(), "10", "Percent");
    program.Settings().cbResolutionTemplates->setCurrentIndex(0);
    program.Settings().cbActivateWatermark->setChecked(true);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(10);
    connect(&ticker, &QTimer::timeout, this, [&] {
      const qint64 now = clock.elapsed();
      longest = std::max(longest, now - last);
      last = now;
      ++ticks;
    });
    // The clock starts from the event loop, ahead of the request, so the time RequestIndexing
    // itself holds this thread counts as part of a gap.
    QTimer::singleShot(0, &window, [&] {
      clock.start();
      ticker.start();
    });
    QTimer::singleShot(0, &window, [&] { window.RequestIndexing({QString::fromStdString(movie.string())}); });
    // Busy() is tested at once by the next wait, which could pass before the request was even
    // made. A first tick shows the event loop has been running.
    QTRY_VERIFY(ticks > 0);
    QTRY_VERIFY_WITH_TIMEOUT(!window.Batch().Busy(), 120000);
    ticker.stop();
    qInfo("interface ticks during the batch: %d, longest gap %lld ms, batch %lld ms", ticks, longest, clock.elapsed());
    QCOMPARE(window.Recents().Items().size(), 1);
    QVERIFY2(longest <= 100, qPrintable(QStringLiteral("the interface stalled for %1 ms").arg(longest)));
  }
};

}  // namespace kesta

QTEST_MAIN(kesta::StallTest)
#include "StallTest.moc"
