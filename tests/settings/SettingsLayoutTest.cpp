// The windows hold their controls whole at the smallest size and at a large font.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "app/AboutBox.h"
#include "settings/ElidedText.h"
#include "settings/GuiTestSupport.h"
#include "settings/SettingsDialog.h"
#include "settings/WatermarkSample.h"

using namespace kesta;

namespace {

// Every control that can be visible at the same time is made visible.
void ShowEverything(TfrmSettings& dialog) {
  dialog.cbAvoidStartEnd->setChecked(true);
  dialog.cbRenderer->setCurrentIndex(0);
  dialog.cbActivateWatermark->setChecked(true);
  dialog.cbCheckForUpdates->setChecked(true);
  dialog.gbUpdateInfo->lblUpToDate->setText("There is a new version.\nSee below.");
  // The members have different widget classes, and a braced list needs one element type, hence the
  // casts.
  for (QWidget* hidden : {static_cast<QWidget*>(dialog.gbUpdateInfo->lblDownloadMsg), static_cast<QWidget*>(dialog.gbUpdateInfo->btnRetry),
                          static_cast<QWidget*>(dialog.gbUpdateInfo->btnUpdateTo), static_cast<QWidget*>(dialog.gbUpdateInfo->pbUpdate),
                          static_cast<QWidget*>(dialog.gbReleaseNotes)}) {
    // On a page that is not current this only clears the hidden flag; the widget appears once
    // CheckPages turns to its page.
    hidden->show();
  }
  dialog.gbUpdateInfo->btnUpdateTo->setText("Update to v1.0.0.10");
}

// A failing QVERIFY2 leaves only this helper, not the test that called it, so callers run it as
// their last step.
void CheckPages(TfrmSettings& dialog) {
  for (int page = 0; page < dialog.pages->count(); ++page) {
    dialog.pages->setCurrentIndex(page);
    // The page's new size reaches the scrolled sheet through a few posted layout requests.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    const QStringList faults = testing::LayoutFaults(dialog);
    QVERIFY2(faults.isEmpty(), qPrintable(dialog.pages->tabText(page) + ": " + faults.join("\n")));
  }
}

}  // namespace

class SettingsLayoutTest : public QObject {
  Q_OBJECT

private slots:
  void init() { settings_.Clear(); }
  // Runs after each test, failed ones included, so a large font set by one test does not reach the
  // next.
  void cleanup() { QApplication::setFont(normal_font_); }
  // Runs once, before the first init, so cleanup has a font to restore.
  void initTestCase() { normal_font_ = QApplication::font(); }

  void settingsDialogAtItsSmallestSize() {
    TfrmSettings dialog;
    dialog.show();
    ShowEverything(dialog);
    dialog.resize(455, 527);
    // Qt never makes a window smaller than its minimum, so both sizes are compared: a layout
    // needing 460 pixels of width would show up here.
    QCOMPARE(dialog.minimumSize(), QSize(455, 527));
    QCOMPARE(dialog.size(), QSize(455, 527));
    CheckPages(dialog);
  }

  void settingsDialogAtALargeFont() {
    QFont large = normal_font_;
    large.setPixelSize(22);
    // The font is set before the dialog is built, so sizes worked out during construction already
    // use it.
    QApplication::setFont(large);
    TfrmSettings dialog;
    dialog.show();
    ShowEverything(dialog);
    dialog.resize(455, 527);  // the layouts grow the window as far as the font needs
    QVERIFY(dialog.width() >= 455 && dialog.height() >= 527);
    CheckPages(dialog);
  }

  void longWatermarkIsElidedNotWidened() {
    TfrmSettings dialog;
    dialog.cbActivateWatermark->setChecked(true);
    dialog.show();
    // Taken before the long text is set, to show later that the window did not grow.
    const QSize size = dialog.size();
    // 16 characters 40 times give 640, far more than a window of this width can show on one line.
    const QString text = QString("Made with Kesta ").repeated(40);
    dialog.edtWatermark->setText(text);
    dialog.hide();
    dialog.show();  // the sample takes the text when the dialog is shown
    QCoreApplication::processEvents();
    QCOMPARE(dialog.lblWatermarkSample->text(), text);
    QCOMPARE(dialog.minimumSize(), QSize(455, 527));
    QCOMPARE(dialog.size(), size);
    QVERIFY(dialog.lblWatermarkSample->Elided());
    QCOMPARE(dialog.lblWatermarkSample->toolTip(), text);
  }

  void aboutBox() {
    // 0 keeps the normal font and has to come first, because the font set for 22 stays until
    // cleanup. The exact size is expected only in that first round.
    for (int pixels : {0, 22}) {
      if (pixels > 0) {
        QFont large = normal_font_;
        large.setPixelSize(pixels);
        QApplication::setFont(large);
      }
      TAboutBox about;
      about.show();
      QCoreApplication::processEvents();
      if (pixels == 0) QCOMPARE(about.size(), QSize(495, 417));
      QCOMPARE(about.windowTitle(), QString("About"));
      QCOMPARE(about.ProductName->text(), QString("Kesta Video Indexer"));
      QCOMPARE(about.Version->text(), QString("1.0.0.9"));
      QCOMPARE(about.Comments->text(), QString("BETA"));
      QVERIFY(about.OKButton->isDefault());
      const QStringList faults = testing::LayoutFaults(about);
      QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
      // The key is delivered before keyClick returns, so visibility can be tested at once.
      QTest::keyClick(&about, Qt::Key_Escape);
      QVERIFY(!about.isVisible());
    }
  }

  // A text too long for its room loses letters of the named parts only, while
  // the words around them fit; otherwise it is shortened in the middle.
  void elidedPartsKeepTheWordsAroundThem() {
    const QFontMetrics metrics(QApplication::font());
    const QString name = "Holiday in Lisbon with the whole family, summer 2024.mp4";
    const QString folder = "/home/user/Movies/Holidays/Index of Holiday in Lisbon with the whole family (stopped)";
    const QString text = "Stopped after 3 of 9 frames of " + name + "; the frames done are in " + folder;
    const int words = metrics.horizontalAdvance("Stopped after 3 of 9 frames of ; the frames done are in ");
    QCOMPARE(ElidedParts(text, {name, folder}, metrics, metrics.horizontalAdvance(text)), text);
    for (const int room : {words + 120, words + 300}) {
      const QString shown = ElidedParts(text, {name, folder}, metrics, room);
      QVERIFY2(shown.startsWith("Stopped after 3 of 9 frames of Ho") && shown.count(u'\u2026') == 2 &&
                   shown.contains("4; the frames done are in /h") && shown.endsWith(")"),
               qPrintable(shown));
      QVERIFY(metrics.horizontalAdvance(shown) <= room);
    }
    // A short part keeps all of it; the long one takes the rest.
    const QString short_name = "Stopped after 3 of 9 frames of a.mp4; the frames done are in " + folder;
    const QString shown = ElidedParts(short_name, {"a.mp4", folder}, metrics, words + 200);
    QVERIFY2(shown.startsWith("Stopped after 3 of 9 frames of a.mp4; the frames done are in /") &&
                 shown.count(u'\u2026') == 1,
             qPrintable(shown));
    // Without room for the words, the whole text is shortened in the middle.
    QCOMPARE(ElidedParts(text, {name, folder}, metrics, words / 2), metrics.elidedText(text, Qt::ElideMiddle, words / 2));
    QCOMPARE(ElidedParts(text, {}, metrics, words), metrics.elidedText(text, Qt::ElideMiddle, words));
  }

private:
  testing::TemporarySettings settings_;
  QFont normal_font_;
};

QTEST_MAIN(SettingsLayoutTest)
#include "SettingsLayoutTest.moc"
