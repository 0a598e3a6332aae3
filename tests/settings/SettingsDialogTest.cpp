/*
 * Drives the settings dialog as a user would, by setting controls, typing and clicking, and checks
 * what the controls then show and what StoreSettings puts into the dialog's TSettings. Tests that
 * need a dialog build their own, while one temporary settings storage serves them all and is
 * emptied in between. Several expectations are read from SettingKeys, the table of keys, so they
 * follow it when a key is added. Modal dialogs hold up the call that opens them, so a timer that
 * answers them is started first. Where a test has to get a text past the range checks, it blocks
 * the field's signals.
 */
#include <algorithm>
#include <tuple>
// The settings dialog's controls, handlers and operations.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "core/ContactSheet.h"
#include "core/SettingKeys.h"
#include "settings/GuiTestSupport.h"
#include "media/FileSource.h"
#include "settings/ColorButton.h"
#include "settings/ResolutionTemplates.h"
#include "settings/SettingsDialog.h"
#include "settings/WatermarkSample.h"

using namespace kesta;

namespace {

// Passes the length along, since a string_view need not end in a zero byte.
QString Text(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The field's background in the Active colour group, whatever window is active while the test
// runs.
QColor BaseColor(const QLineEdit* edit) { return edit->palette().color(QPalette::Active, QPalette::Base); }

// Answers the next modal font dialog: picks font and accepts, or cancels.
void AnswerFontDialog(std::optional<QFont> font) {
  // Start this before the click that opens the dialog: the click returns only once the dialog is
  // closed, and the timer fires inside the dialog's own event loop. The font is captured by value
  // because this function has returned by then.
  QTimer::singleShot(0, [font] {
    auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
    // A failed QVERIFY leaves only this lambda, which is enough to keep a null dialog from being
    // used below.
    QVERIFY(dialog != nullptr);
    if (font) {
      dialog->setCurrentFont(*font);
      dialog->accept();
    } else {
      // Either branch has to close the dialog, or the click that opened it would never return.
      dialog->reject();
    }
  });
}

}  // namespace

// QtTest runs the private slots as tests in the order they are declared. A slot ending in _data
// fills the rows for the test it is named after, and that test then runs once per row.
class SettingsDialogTest : public QObject {
  Q_OBJECT

private slots:
  // QtTest calls this before each test and each data row, so a value stored by one is not the
  // starting value of the next.
  void init() { settings_.Clear(); }

  // Names, values and fallbacks are compared by index, so the store must keep the table's order as
  // well as its texts.
  void storeOnFreshDialogGivesTheKeyTable() {
    TfrmSettings dialog;
    dialog.StoreSettings();
    dialog.StoreSettings();  // refilling never grows the store
    const TSettings& store = dialog.Settings();
    const auto keys = SettingKeys();
    // Comes before the loop, which indexes the store by the table's positions.
    QCOMPARE(store.Names().size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
      QCOMPARE(store.Names()[i], std::string(keys[i].Key));
      QCOMPARE(store.Values()[i], std::string(keys[i].Default));
      QCOMPARE(store.Fallbacks()[i], std::string(keys[i].Fallback));
    }
    // The key is spelled "Renderer" elsewhere: a lookup ignores case.
    QCOMPARE(store.ReadValue("renderer"), std::string("1"));
    QCOMPARE(store.ReadValue("PageBackColor"), std::string("$FFFFFF"));
    QCOMPARE(store.ReadValue("Watermark"), std::string("Made with Kesta"));
  }

  // A table item that starts with a semicolon keeps its place in the table but is not offered, so
  // a box can hold fewer items than its key lists.
  void listBoxesHoldTheTableItemsWithoutDisabledOnes() {
    TfrmSettings dialog;
    QCOMPARE(dialog.cbRenderer->itemText(2), QString("Web Gallery"));
    QCOMPARE(dialog.cbRenderer->itemText(3), QString("Web Thumbnails"));
    QCOMPARE(dialog.cbIndexLocation->count(), 4);
    QCOMPARE(dialog.cbResolutionTemplates->count(), 48);
    QCOMPARE(dialog.cbResolutionTemplates->itemText(47), QString("7680x4800-WHUXGA"));
    QCOMPARE(dialog.cbResolutionTemplates->currentText(), QString("Default"));
    QCOMPARE(dialog.cbWatermarkPosition->itemText(0), QString("BotomRight"));
    QCOMPARE(dialog.cbWatermarkPosition->currentText(), QString("Bottom"));
    QCOMPARE(dialog.cbResampler->currentText(), QString("Box (Fastest)"));
    // Goes through the whole table, so a new list box key is checked here without a change to this
    // test.
    for (const SettingKey& key : SettingKeys()) {
      if (key.Form != ValueForm::ListBox) continue;
      const auto* list = dialog.findChild<QComboBox*>(Text(key.Control));
      const auto offered = std::count_if(key.Items.begin(), key.Items.end(),
                                         [](std::string_view item) { return !item.starts_with(';'); });
      QCOMPARE(list->count(), static_cast<int>(offered));
    }
  }

  void initialCaptionsAndDesignPage() {
    TfrmSettings dialog;
    // The title names no page until the page is changed, even though a page is already open.
    QCOMPARE(dialog.windowTitle(), QString("Settings"));
    QCOMPARE(dialog.pages->currentWidget(), dialog.TabSheet1);
    QCOMPARE(dialog.pages->tabText(0), QString("Indexing"));
    QCOMPARE(dialog.pages->tabText(2), QString("Other"));
    QCOMPARE(dialog.minimumSize(), QSize(455, 527));
    QCOMPARE(dialog.lblMovieLength->text(), QString("?"));
    QCOMPARE(dialog.gbUpdateInfo->lblUpToDate->text(), QString("You are up to date.\nHave fun using Kesta."));
    QCOMPARE(dialog.gbUpdateInfo->title(), QString(" Update Information "));
    QCOMPARE(dialog.cbAvoidStartEnd->toolTip(),
             QString("Avoid the starting and ending titles. Usefull for full length movies"));
  }

  // A page change records the page's index in the "Tag" property, and FormShow opens the page
  // recorded there.
  void pageChangeSetsCaptionAndTagAndTheNextShowingOpensIt() {
    TfrmSettings dialog;
    dialog.pages->setCurrentIndex(2);
    QCOMPARE(dialog.windowTitle(), QString("Other Settings"));
    QCOMPARE(dialog.pages->property("Tag").toInt(), 2);
    dialog.pages->setCurrentIndex(1);
    QCOMPARE(dialog.windowTitle(), QString("Output Settings"));
    // Sets the tag apart from the open page: with page 1 open and tag 0, FormShow must follow the
    // tag. That leads to TabSheet2, so the sheets' numbers are not the tab order.
    dialog.pages->setProperty("Tag", 0);
    dialog.FormShow();
    QCOMPARE(dialog.pages->currentWidget(), dialog.TabSheet2);
  }

  void visibilityToggles() {
    TfrmSettings dialog;
    dialog.show();
    dialog.cbAvoidStartEnd->setChecked(false);
    // isHidden gives the control's own state. isVisible would also be false just because the
    // control's page is not the open one.
    QVERIFY(dialog.edtAvoidance->isHidden() && dialog.lblAvoid1->isHidden() && dialog.lblAvoid2->isHidden());
    // Written while the field is hidden, to show that hiding and showing it again keeps the value.
    dialog.edtAvoidance->setText("7");
    dialog.cbAvoidStartEnd->setChecked(true);
    QVERIFY(!dialog.edtAvoidance->isHidden() && !dialog.lblAvoid1->isHidden() && !dialog.lblAvoid2->isHidden());
    QCOMPARE(dialog.edtAvoidance->text(), QString("7"));

    // Only position 0 offers stacking in pages. It comes twice to show that the panel returns, and
    // -1, no item at all, hides it.
    const std::pair<int, bool> stacking[] = {{0, true}, {1, false}, {2, false}, {0, true}, {-1, false}};
    for (auto [position, shown] : stacking) {
      dialog.cbRenderer->setCurrentIndex(position);
      QCOMPARE(!dialog.pnlStackInPages->isHidden(), shown);
    }

    // The size type swaps two fields: item 0 shows the single size, item 1 the width.
    dialog.cbThumbnailSizeType->setCurrentIndex(1);
    QVERIFY(dialog.edtThumbSize->isHidden() && !dialog.edtThumbWidth->isHidden());
    dialog.cbThumbnailSizeType->setCurrentIndex(-1);  // no item: nothing changes
    QVERIFY(dialog.edtThumbSize->isHidden() && !dialog.edtThumbWidth->isHidden());
    dialog.cbThumbnailSizeType->setCurrentIndex(0);
    QVERIFY(!dialog.edtThumbSize->isHidden() && dialog.edtThumbWidth->isHidden());

    for (bool enabled : {true, false}) {
      dialog.cbActivateWatermark->setChecked(enabled);
      // The casts give the list one element type; the controls are of different classes.
      for (QWidget* control : {static_cast<QWidget*>(dialog.edtWatermark), static_cast<QWidget*>(dialog.btnFont),
                               static_cast<QWidget*>(dialog.cbWatermarkPosition),
                               static_cast<QWidget*>(dialog.gbSample)}) {
        QCOMPARE(control->isEnabled(), enabled);
      }
      // These stay enabled in both states. The activating box has to, or a user could not tick it
      // again.
      QVERIFY(dialog.FontColor->isEnabled() && dialog.cbFrameCounterWatermark->isEnabled() &&
              dialog.cbActivateWatermark->isEnabled());
    }

    dialog.cbCheckForUpdates->setChecked(false);
    QVERIFY(dialog.gbUpdateInfo->isHidden());
    dialog.cbCheckForUpdates->setChecked(true);
    QVERIFY(!dialog.gbUpdateInfo->isHidden());
  }

  // In a plain QComboBox typed letters search the items, so the P below could pick "PNG". Here the
  // selection must not move.
  void listBoxesTakeNoTyping() {
    TfrmSettings dialog;
    dialog.show();
    for (QComboBox* list : dialog.pages->findChildren<QComboBox*>()) {
      const QString before = list->currentText();
      QTest::keyClicks(list, "PGWx5");
      QCOMPARE(list->currentText(), before);
    }
    // Arrow keys still work, so the box can be used without a mouse.
    QTest::keyClick(dialog.cbFileType, Qt::Key_Down);
    QCOMPARE(dialog.cbFileType->currentText(), QString("PNG"));
  }

  // Each row gives the size in the fields, the template picked, the size expected afterwards and
  // whether the fields can then be edited.
  void resolutionTemplates_data() {
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("pick");
    QTest::addColumn<QString>("wantWidth");
    QTest::addColumn<QString>("wantHeight");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("named size") << "320" << "240" << "640x480-VGA/MCGA" << "640" << "480" << true;
    // "Custom" puts in 320 x 240 of its own and drops the size that was there.
    QTest::newRow("custom") << "800" << "600" << "Custom" << "320" << "240" << true;
    // Halves are whole numbers with the remainder dropped: 641 / 2 = 320 and 481 / 2 = 240.
    QTest::newRow("half of current") << "641" << "481" << "Half of Current" << "320" << "240" << true;
    QTest::newRow("default keeps values") << "800" << "600" << "Default" << "800" << "600" << false;
    // 5120 is above the width's limit of 5000, so that field falls back to 320, not to the 800
    // written before. The height of 3200 is within its limit and stays.
    QTest::newRow("too wide: width refused") << "800" << "600" << "5120x3200-WHXGA" << "320" << "3200" << true;
  }

  void resolutionTemplates() {
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(QString, pick);
    QFETCH(QString, wantWidth);
    QFETCH(QString, wantHeight);
    QFETCH(bool, enabled);
    TfrmSettings dialog;
    // Has to come before the two sizes are written, because picking "Custom" overwrites both
    // fields.
    dialog.cbResolutionTemplates->setCurrentText("Custom");
    dialog.edWidth->setText(width);
    dialog.edHeight->setText(height);
    // Makes the next pick a real change. Setting a combo box to the item it already shows emits no
    // signal, so the "custom" row would otherwise test nothing.
    dialog.cbResolutionTemplates->setCurrentText("Default");
    dialog.cbResolutionTemplates->setCurrentText(pick);
    QCOMPARE(dialog.edWidth->text(), wantWidth);
    QCOMPARE(dialog.edHeight->text(), wantHeight);
    QCOMPARE(dialog.edWidth->isEnabled(), enabled);
    QCOMPARE(dialog.edHeight->isEnabled(), enabled);
  }

  // ApplyResolutionText takes a text such as "720x576-movie.avi". It fills the fields whether or
  // not the template lets the user edit them.
  void defaultTemplateTakesTheMovieSize() {
    TfrmSettings dialog;
    QCOMPARE(dialog.cbResolutionTemplates->currentIndex(), 0);
    dialog.ApplyResolutionText("720x576-movie.avi");
    QCOMPARE(dialog.edWidth->text(), QString("720"));
    QCOMPARE(dialog.edHeight->text(), QString("576"));
    QVERIFY(!dialog.edWidth->isEnabled() && !dialog.edHeight->isEnabled());
    dialog.StoreSettings();
    // The disabled width field is still read when the settings are stored.
    QCOMPARE(dialog.Settings().ReadValue("FrameWidth"), std::string("720"));

    dialog.cbResolutionTemplates->setCurrentText("Custom");
    // Only the text up to the first dash is the size; the later x and dash belong to the name.
    dialog.ApplyResolutionText("1024x768-x-name.avi");
    QVERIFY(dialog.edWidth->isEnabled());
    QCOMPARE(dialog.edWidth->text(), QString("1024"));
    QCOMPARE(dialog.edHeight->text(), QString("768"));
  }

  void splitResolutionText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::newRow("template") << "800x480-WGA or WVGA, ASUS Eee PC" << "800" << "480";
    // The width ends at the first x and the height at the first dash after it, so "my-box" does no
    // harm.
    QTest::newRow("movie with x and dash in its name") << "640x480-my-box.avi" << "640" << "480";
    // Without an x the width is empty and the text before the dash becomes the height. Without a
    // dash, as in the next row, the height is empty.
    QTest::newRow("no x") << "640-480" << "" << "640";
    QTest::newRow("no dash") << "640x480" << "640" << "";
  }

  void splitResolutionText() {
    QFETCH(QString, text);
    const ResolutionTexts parts = SplitResolutionText(text);
    // QTEST compares with the current row's value in the column of that name.
    QTEST(parts.Width, "width");
    QTEST(parts.Height, "height");
  }

  void halfOfCurrentWithNoNumberRaisesAndKeepsTheTexts() {
    TfrmSettings dialog;
    dialog.cbResolutionTemplates->setCurrentText("Custom");
    // With signals on, the range check would refuse "abc" at once and put a number back.
    dialog.edWidth->blockSignals(true);
    dialog.edWidth->setText("abc");
    dialog.edWidth->blockSignals(false);
    // Blocked so that the pick does not run the handler; the direct call below lets the test see
    // the exception itself.
    dialog.cbResolutionTemplates->blockSignals(true);
    dialog.cbResolutionTemplates->setCurrentText("Half of Current");
    dialog.cbResolutionTemplates->blockSignals(false);
    QVERIFY_THROWS_EXCEPTION(std::exception, dialog.FillResolution());
    QCOMPARE(dialog.edWidth->text(), QString("abc"));
    // The height is still 240, not 120: a failure leaves both fields as they were.
    QCOMPARE(dialog.edHeight->text(), QString("240"));

    // Picked in the list, the error is shown in a message box and the dialog goes on.
    dialog.cbResolutionTemplates->setCurrentText("Custom");
    // Needed a second time, because picking "Custom" has just written a number into the width.
    dialog.edWidth->blockSignals(true);
    dialog.edWidth->setText("abc");
    dialog.edWidth->blockSignals(false);
    QString shown;
    // The pick below returns only after the box is closed, so the timer must be started first, and
    // shown is still alive when the lambda writes to it.
    QTimer::singleShot(0, [&shown] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(box != nullptr);
      shown = box->text();
      box->accept();
    });
    dialog.cbResolutionTemplates->setCurrentText("Half of Current");
    QCOMPARE(shown, QString("'abc' is not a valid integer value"));
    QCOMPARE(dialog.edWidth->text(), QString("abc"));
  }

  // The restored column is the value the field falls back to, which depends on whether the dialog
  // has been shown.
  void refusedValuesComeBack_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("shownFirst");
    QTest::addColumn<QString>("restored");
    QTest::addColumn<QString>("message");
    // This row and the next differ only in the showing. Showing the dialog captures the field's
    // present value, 4, as the one to put back; before that the check holds 16.
    QTest::newRow("zero rows") << "edtRowsPerPage" << "0" << true << "4" << "Please enter values between 1 and 120";
    QTest::newRow("before first showing") << "edtRowsPerPage" << "0" << false << "16"
                                          << "Please enter values between 1 and 120";
    // An empty field counts as out of range.
    QTest::newRow("empty width") << "edWidth" << "" << true << "320" << "Please enter values between 1 and 5000";
    // The whole text must be a number; the leading 5 alone is not taken.
    QTest::newRow("not a number") << "edtThumbSize" << "5a" << true << "50" << "Please enter values between 1 and 100";
    QTest::newRow("above range") << "edIndexEveryCount" << "101" << true << "2"
                                 << "Please enter values between 1 and 100";
    // 3 is within range, but the blank before it makes the text refused.
    QTest::newRow("blank inside") << "edtPicturesPerRow" << " 3" << true << "4" << "Please enter values between 1 and 32";
  }

  void refusedValuesComeBack() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(bool, shownFirst);
    QFETCH(QString, restored);
    QFETCH(QString, message);
    TfrmSettings dialog;
    if (shownFirst) dialog.show();
    auto* edit = dialog.findChild<QLineEdit*>(field);
    for (int i = 0; i < dialog.pages->count(); ++i) {  // the user types on the field's page
      if (dialog.pages->widget(i)->isAncestorOf(edit)) dialog.pages->setCurrentIndex(i);
    }
    // The check runs on the text's change, so the old value is back by the time this call returns.
    edit->setText(typed);
    QCOMPARE(edit->text(), restored);
    QCOMPARE(edit->toolTip(), message);
    // The restored value is selected, so the user's next key replaces it.
    QCOMPARE(edit->selectedText(), restored);
    QCOMPARE(BaseColor(edit), QColor(255, 255, 255));  // the restored value passed its check
    QCOMPARE(dialog.balloon->Title(), QString("Range Error"));
    QCOMPARE(dialog.balloon->Text(), message);
    QCOMPARE(dialog.balloon->Icon(), TBalloonIcon::Error);
    QCOMPARE(dialog.balloon->Timeout(), 5000);
    // The balloon gets its title, text and icon in either case but is displayed only over a
    // visible dialog.
    QCOMPARE(dialog.balloon->Active(), shownFirst);
    // A later valid value keeps the range message as the hover hint.
    edit->setText("3");
    QCOMPARE(edit->toolTip(), message);
  }

  // Showing the dialog captures the field's value as the one to fall back to. A text that is no
  // number cannot be captured, so the earlier 16 stays and comes back when 999 is refused.
  void captureKeepsThePreviousValueForATextThatIsNoNumber() {
    TfrmSettings dialog;
    // Blocked so that the "x" is still in the field when the dialog is shown.
    dialog.edtRowsPerPage->blockSignals(true);
    dialog.edtRowsPerPage->setText("x");
    dialog.edtRowsPerPage->blockSignals(false);
    dialog.show();
    dialog.edtRowsPerPage->setText("999");
    QCOMPARE(dialog.edtRowsPerPage->text(), QString("16"));
  }

  // Every ranged key limits its own field with its range, so a new ranged key
  // is limited in the dialog as kesta-cli limits it.
  void limitsComeFromTheKeyTable() {
    TfrmSettings dialog;
    const auto& limits = dialog.EditLimits().Limits();
    // Steps through the limits alongside the ranged keys, so the limits must also be in the
    // table's order.
    std::size_t next = 0;
    for (const SettingKey& key : SettingKeys()) {
      if (!key.Range) continue;
      // Ends the test before the index below can run past the last limit.
      QVERIFY2(next < limits.size(), key.Key.data());
      QCOMPARE(limits[next]->EditName(), Text(key.Control));
      QVERIFY2(dialog.findChild<QLineEdit*>(Text(key.Control)) != nullptr, key.Key.data());
      QCOMPARE(limits[next]->MinValue(), key.Range->Min);
      QCOMPARE(limits[next]->MaxValue(), key.Range->Max);
      ++next;
    }
    // No limit is left over that has no ranged key.
    QCOMPARE(limits.size(), next);
  }

  // The bounds are given as 10 and then 1. Kept that way, no number could be inside them; once
  // exchanged, 7 lies between 1 and 10.
  void swappedBoundsAreExchanged() {
    QLineEdit edit;
    edit.setObjectName("edit");
    TEditLimit limit(&edit, 10, 1, 5);
    edit.setText("7");
    QVERIFY(limit.InRange());
    QCOMPARE(limit.MinValue(), 1);
    QCOMPARE(limit.MaxValue(), 10);
  }

  void backgroundColourDoesNotChangeTheSampleFontColour() {
    TfrmSettings dialog;
    // Colours keep red in the lowest byte, the reverse of the usual RRGGBB order.
    dialog.FontColor->SetSelectedColor(0x0000FF);  // red
    QCOMPARE(dialog.lblWatermarkSample->FontColor(), 0x0000FFu);
    dialog.collageBackColor->SetSelectedColor(0x00FF00);
    QCOMPARE(dialog.lblWatermarkSample->FontColor(), 0x0000FFu);
    dialog.StoreSettings();
    // Colours are stored as a dollar sign and six hex digits.
    QCOMPARE(dialog.Settings().ReadValue("PageBackColor"), std::string("$00FF00"));
    QCOMPARE(dialog.CaptionFont().Color, 0x0000FFu);
  }

  void fontDialogFromButtonAndSample() {
    TfrmSettings dialog;
    dialog.show();
    // The font button is enabled only while the watermark is active. A click on it while disabled
    // would open nothing, and the waiting timer would find no dialog.
    dialog.cbActivateWatermark->setChecked(true);
    QFont chosen("DejaVu Serif");
    chosen.setPointSize(20);
    chosen.setItalic(true);
    AnswerFontDialog(chosen);
    QTest::mouseClick(dialog.btnFont, Qt::LeftButton);
    QCOMPARE(dialog.lblWatermarkSample->font().family(), QString("DejaVu Serif"));
    QCOMPARE(dialog.CaptionFont().Size, 20);
    QVERIFY(dialog.CaptionFont().Italic);

    AnswerFontDialog(std::nullopt);  // cancelling changes nothing
    // A click on the sample opens the font dialog too, so the cancel is tried by that way.
    QTest::mouseClick(dialog.lblWatermarkSample, Qt::LeftButton);
    QCOMPARE(dialog.lblWatermarkSample->font().family(), QString("DejaVu Serif"));
    QCOMPARE(dialog.lblWatermarkSample->font().pointSize(), 20);
  }

  void defaultCaptionFont() {
    TfrmSettings dialog;
    const TCaptionFont font = dialog.CaptionFont();
    QCOMPARE(font.Family, std::string("Trebuchet MS"));
    // A point is 1/72 inch: 13 * 72 / 96 = 9.75, rounded to 10.
    QCOMPARE(font.Size, 10);  // 13 pixels at 96 dots per inch
    QVERIFY(font.Bold && !font.Italic);
    QCOMPARE(font.Color, 0xFFFFFFu);
    // kesta-cli starts from the same font.
    const TCaptionFont cli = FirstRunCaptionFont();
    // Compares field by field, so a field added to TCaptionFont has to be added on both sides
    // here.
    QVERIFY(std::tie(cli.Family, cli.Size, cli.Bold, cli.Italic, cli.Color) ==
            std::tie(font.Family, font.Size, font.Bold, font.Italic, font.Color));
  }

  // Writing the watermark text does not change the sample by itself; FormShow copies it over.
  void showRefreshesTheSampleText() {
    TfrmSettings dialog;
    dialog.edtWatermark->setText("My Movies");
    QCOMPARE(dialog.lblWatermarkSample->text(), QString("Made with Kesta"));
    dialog.FormShow();
    QCOMPARE(dialog.lblWatermarkSample->text(), QString("My Movies"));
  }

  // QueueHint opens the page of the hint's control at once and keeps the hint for later showings.
  void queuedHintShowsAtEveryShowingUntilCleared() {
    TfrmSettings dialog;
    dialog.pages->setCurrentIndex(2);
    dialog.QueueHint(dialog.edIndexEveryCount, "Out of range text", "Out of range", TBalloonIcon::Error);
    QCOMPARE(dialog.pages->currentWidget(), dialog.TabSheet2);
    dialog.FormShow();  // while hidden: works, shows nothing
    QVERIFY(!dialog.balloon->Active());
    // Two rounds show that a showing does not use up the hint.
    for (int showing = 0; showing < 2; ++showing) {
      // Leaves the hint's page first, so that show itself has to switch back to it.
      dialog.pages->setCurrentIndex(1);
      dialog.show();
      QCOMPARE(dialog.pages->currentWidget(), dialog.TabSheet2);
      QVERIFY(dialog.balloon->Active());
      QCOMPARE(dialog.balloon->Control(), dialog.edIndexEveryCount);
      QCOMPARE(dialog.balloon->Title(), QString("Out of range"));
      // A queued hint stays for 15 seconds, a range error for 5.
      QCOMPARE(dialog.balloon->Timeout(), 15000);
      // Closing the dialog takes the balloon away but leaves the hint queued.
      dialog.close();
      QVERIFY(!dialog.balloon->Active());
    }
    dialog.ClearQueuedHint();
    dialog.show();
    QVERIFY(!dialog.balloon->Active());
  }

  // The update button is on another page than the open one. The balloon has to bring that page
  // forward, or it would point at a control nobody can see.
  void balloonSwitchesToTheControlsPage() {
    TfrmSettings dialog;
    dialog.show();
    dialog.ShowBalloonHint(dialog.gbUpdateInfo->btnUpdateTo, "There are new updates.", 5000, "New Version", TBalloonIcon::Information);
    QCOMPARE(dialog.pages->currentWidget(), dialog.TabSheet3);
    QCOMPARE(dialog.balloon->Icon(), TBalloonIcon::Information);
  }

  // Tab leaves the description; Enter in a field presses no button (the
  // dialog has no OK), so no colour or font dialog opens.
  void keyboardMovesOnAndEnterOpensNothing() {
    TfrmSettings dialog;
    dialog.show();
    // Key focus counts only in an active window, so the focus checks below have to wait for it.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.pages->setCurrentWidget(dialog.TabSheet2);
    dialog.memDescr->setFocus();
    // A QPlainTextEdit by default takes Tab as a character, so both the empty text and the lost
    // focus are checked.
    QTest::keyClick(dialog.memDescr, Qt::Key_Tab);
    QCOMPARE(dialog.memDescr->toPlainText(), QString());
    QVERIFY(!dialog.memDescr->hasFocus());

    QStringList opened;
    QTimer watcher;
    // Looks for a modal dialog every 20 ms, notes its class and closes it. Without this, a dialog
    // opened by Enter would hold up the key click for good instead of failing the test.
    QObject::connect(&watcher, &QTimer::timeout, [&opened] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        opened << modal->metaObject()->className();
        modal->close();
      }
    });
    watcher.start(20);
    for (QWidget* page : {dialog.TabSheet1, dialog.TabSheet3}) {
      dialog.pages->setCurrentWidget(page);
      for (QLineEdit* edit : page->findChildren<QLineEdit*>()) {
        // Hidden or disabled fields cannot take the focus, so a user could not press Enter in
        // them.
        if (!edit->isVisible() || !edit->isEnabled()) continue;
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
      }
    }
    // Time for about five more looks, in case a dialog opens late.
    QTest::qWait(100);
    QCOMPARE(opened, QStringList());
    // In a QDialog a push button is an auto-default button unless told otherwise, and Enter in a
    // field would then press one. A button added later must have this turned off.
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
      QVERIFY2(!button->isDefault() && !button->autoDefault(), qPrintable(button->objectName()));
    }
  }

  // A click on a label acts on its control: a check box ticks, a field takes the focus.
  void labelsStandForTheirControls() {
    TfrmSettings dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    const std::pair<QLabel*, QCheckBox*> boxes[] = {{dialog.Label18, dialog.cbActivateWatermark},
                                                     {dialog.Label10, dialog.cbRandom},
                                                     {dialog.Label21, dialog.cbStayOnTray},
                                                     {dialog.Label5, dialog.cbAvoidStartEnd}};
    for (const auto& [label, box] : boxes) {
      // Relies on each of these labels sitting in a group directly on its page; with one more
      // level between, this would not be the page.
      dialog.pages->setCurrentWidget(label->parentWidget()->parentWidget());  // the label's page
      // The boxes need not start in the same state, so the click is judged by the change.
      const bool before = box->isChecked();
      QTest::mouseClick(label, Qt::LeftButton);
      QVERIFY2(box->isChecked() != before, qPrintable(label->text()));
      // The buddy is also the control that the label's keyboard shortcut goes to.
      QCOMPARE(label->buddy(), box);
    }
    // The watermark controls followed the ticked box.
    QVERIFY(dialog.edtWatermark->isEnabled());
    dialog.pages->setCurrentWidget(dialog.TabSheet2);
    QTest::mouseClick(dialog.Label4, Qt::LeftButton);
    QVERIFY(dialog.edIndexEveryCount->hasFocus());
    // The thumbnail size label follows the field that is shown.
    dialog.cbThumbnailSizeType->setCurrentIndex(1);
    // If the buddy stayed with the hidden size field, the label's click and shortcut would lead to
    // a control that is not there.
    QCOMPARE(dialog.Label11->buddy(), dialog.edtThumbWidth);
  }

  // The box is ticked first, because hiding it alone would leave StayOnTray true;
  // DisableStayOnTray has to turn the option off as well.
  void withoutNotificationAreaTheTrayBoxGoesWithItsLabel() {
    TfrmSettings dialog;
    dialog.cbStayOnTray->setChecked(true);
    dialog.show();
    dialog.DisableStayOnTray();
    QVERIFY(!dialog.StayOnTray());
    QVERIFY(dialog.cbStayOnTray->isHidden());
    QVERIFY(dialog.Label21->isHidden());
  }

  // The 48 templates open in a list of 20 rows that scrolls.
  void templateListShowsAtMostTwentyRows() {
    TfrmSettings dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QComboBox* list = dialog.cbResolutionTemplates;
    list->showPopup();
    QAbstractItemView* view = list->view();
    // The popup may take a moment to appear, so the test waits for it for up to two seconds.
    QVERIFY(QTest::qWaitFor([view] { return view->isVisible(); }, 2000));
    const int row = view->sizeHintForRow(0);
    // Both bounds below are multiples of the row height, so without a real height they would mean
    // nothing.
    QVERIFY(row > 0);
    QVERIFY2(view->viewport()->height() <= 20 * row, qPrintable(QString::number(view->viewport()->height())));
    // The lower bound catches a list that opens with just a few rows and would pass the upper one.
    QVERIFY(view->viewport()->height() >= 10 * row);
    list->hidePopup();
  }

  void movieLength() {
    TfrmSettings dialog;
    TFileSource source;
    // 5525 = 1 * 3600 + 32 * 60 + 5. With no source the label goes back to its question mark.
    source.FileInfo().SetDurationInSeconds(5525);
    dialog.ShowMovieLength(&source);
    QCOMPARE(dialog.lblMovieLength->text(), QString("1 hour 32 minutes 5 seconds"));
    dialog.ShowMovieLength(nullptr);
    QCOMPARE(dialog.lblMovieLength->text(), QString("?"));
  }

  void storeReadsTheControlsAsTheyAreNow() {
    TfrmSettings dialog;
    // With no item selected, the store holds -1 and not the default.
    dialog.cbFileType->setCurrentIndex(-1);
    dialog.cbRandom->setChecked(true);
    dialog.memDescr->setPlainText("first line\nsecond line");
    dialog.edtWatermark->setText("  spaced  ");
    dialog.StoreSettings();
    QCOMPARE(dialog.Settings().ReadValue("FileType"), std::string("-1"));
    QCOMPARE(dialog.Settings().ReadValue("PickRandom"), std::string("1"));
    // Line feeds from the memo are stored as carriage return and line feed.
    QCOMPARE(dialog.Settings().ReadValue("Description"), std::string("first line\r\nsecond line"));
    // Blanks at either end are part of the caption and are not trimmed.
    QCOMPARE(dialog.Settings().ReadValue("Watermark"), std::string("  spaced  "));
    QCOMPARE(dialog.Settings().Names().size(), SettingKeys().size());
  }

  void listsStoreTheTablePositionAndTheNewBoxesTheirKeys() {
    TfrmSettings dialog;
    QCOMPARE(dialog.lblSkipBlankFrames->text(), QString("Skip &blank frames"));
    // isVisibleTo asks whether the box would show if its page did, so the dialog need not be open.
    QVERIFY(dialog.cbSkipBlankFrames->isVisibleTo(dialog.TabSheet2));
    dialog.StoreSettings();
    QCOMPARE(dialog.Settings().ReadValue("SkipBlankFrames"), std::string("0"));
    QCOMPARE(dialog.Settings().ReadValue("CollageHeader"), std::string("0"));
    QCOMPARE(dialog.Settings().ReadValue("QuickLook"), std::string("0"));
    QCOMPARE(dialog.findChild<QCheckBox*>("chkQuickLook")->text(), QString("&Quick look (nearest keyframes)"));
    QVERIFY(dialog.chkQuickLook->isVisibleTo(dialog.TabSheet2));
    // "Web Thumbnails" is the fourth item offered but the eighth of the list: the store holds its place there.
    dialog.cbRenderer->setCurrentIndex(3);
    dialog.cbSkipBlankFrames->setChecked(true);
    dialog.cbCollageHeader->setChecked(true);
    dialog.chkQuickLook->setChecked(true);
    dialog.StoreSettings();
    QCOMPARE(dialog.Settings().ReadValue("Renderer"), std::string("7"));
    QCOMPARE(dialog.Settings().ReadValue("SkipBlankFrames"), std::string("1"));
    QCOMPARE(dialog.Settings().ReadValue("CollageHeader"), std::string("1"));
    QCOMPARE(dialog.Settings().ReadValue("QuickLook"), std::string("1"));
    // Up to position 2 the box and the table agree. The four table items 3 to 6 are not offered,
    // which is why position 3 was stored as 7.
    dialog.cbRenderer->setCurrentIndex(2);
    dialog.StoreSettings();
    QCOMPARE(dialog.Settings().ReadValue("Renderer"), std::string("2"));
  }

  // The facts go above contact-sheet pages only: the box is enabled for the
  // File Sequence stacked in pages and keeps its value while disabled.
  void factsHeaderBoxIsEnabledOnlyForContactSheets() {
    TfrmSettings dialog;
    dialog.cbCollageHeader->setChecked(true);
    // Only position 0 with the collage box ticked enables the two boxes. The sixth case returns to
    // it after the other renderers, to show that they are enabled again.
    const struct {
      int position;
      bool collage;
      bool enabled;
    } cases[] = {{0, false, false}, {0, true, true}, {1, true, false}, {2, true, false},
                 {3, true, false},  {0, true, true}, {0, false, false}};
    for (const auto& c : cases) {
      dialog.cbRenderer->setCurrentIndex(c.position);
      dialog.cbCollage->setChecked(c.collage);
      QCOMPARE(dialog.cbCollageHeader->isEnabled(), c.enabled);
      QCOMPARE(dialog.cbCollageTimes->isEnabled(), c.enabled);
    }
    // The last case left the box disabled, and its tick is stored all the same.
    dialog.StoreSettings();
    QCOMPARE(dialog.Settings().ReadValue("CollageHeader"), std::string("1"));
  }

  // "Contact Sheet" sets the controls so that the store holds the table's
  // texts, the frames at the movie's own size.
  void contactSheetButtonSetsTheTablesTexts() {
    TfrmSettings dialog;
    // Starts from another renderer, a fixed template and an odd thumbnail width, so the button has
    // something to change.
    dialog.cbRenderer->setCurrentIndex(1);
    dialog.cbResolutionTemplates->setCurrentIndex(5);
    dialog.edtThumbWidth->setText("120");
    dialog.btnContactSheet->click();
    dialog.StoreSettings();
    for (const auto& [id, text] : ContactSheetSettings()) {
      QCOMPARE(dialog.Settings().ReadValue(KeyOf(id).Key), std::string(text));
    }
    QVERIFY(dialog.DefaultTemplateSelected());
    // The button also switches to the thumbnail width field, as the size type's item 1 does.
    QVERIFY(!dialog.edtThumbWidth->isHidden() && dialog.edtThumbSize->isHidden());
    // Both boxes are enabled only for the first renderer with the collage ticked, so this checks
    // those two settings as well.
    QVERIFY(dialog.cbCollageHeader->isEnabled() && dialog.cbCollageTimes->isEnabled());
  }

  // Over a list box the user has not clicked into, the wheel scrolls the page
  // and leaves the value; once the box has the focus the wheel steps through it.
  void wheelOverAnUnfocusedListScrollsThePage() {
    TfrmSettings dialog;
    auto* scroller = dialog.findChild<QScrollArea*>("scrollPages");
    // Pages taller than the screen, as at a large scale: the dialog scrolls them.
    scroller->widget()->setMinimumHeight(3000);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.pages->setCurrentWidget(dialog.TabSheet1);
    QScrollBar* bar = scroller->verticalScrollBar();
    // The scroll range is set once the layout has run, so the check is repeated until then.
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(0);
    QComboBox* list = dialog.cbResampler;
    // With Qt::WheelFocus a turn of the wheel would itself give the box the focus, and the box
    // would then take the turns that follow.
    QCOMPARE(list->focusPolicy(), Qt::StrongFocus);
    const int before = list->currentIndex();
    // One notch of the wheel towards the user, 120 units, sent to the middle of the box. The page
    // scrolls only if the box leaves the event to its parents.
    const auto turn = [list] {
      const QPointF at(list->width() / 2.0, list->height() / 2.0);
      QWheelEvent wheel(at, list->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
      QApplication::sendEvent(list, &wheel);
    };
    turn();
    QCOMPARE(list->currentIndex(), before);
    QVERIFY(bar->value() > 0);

    dialog.activateWindow();
    list->setFocus();
    // By now the unfocused half has been checked; the rest means nothing without the focus.
    if (!list->hasFocus()) QSKIP("the platform gives no focus to an inactive window");
    turn();
    QCOMPARE(list->currentIndex(), before + 1);
  }

  // Every label that stands for a control, and every check box and button,
  // has a keyboard shortcut, none twice on one page.
  void eachPageHasItsOwnShortcuts() {
    TfrmSettings dialog;
    for (int page = 0; page < dialog.pages->count(); ++page) {
      QWidget* sheet = dialog.pages->widget(page);
      QStringList texts;
      QList<const QWidget*> labelled;
      for (const QLabel* label : sheet->findChildren<QLabel*>()) {
        // A label without a buddy is plain text and needs no shortcut.
        if (label->buddy() == nullptr) continue;
        texts << label->text();
        labelled << label->buddy();
      }
      // A control with a label takes the label's key; the update group's buttons are its own.
      for (const QAbstractButton* button : sheet->findChildren<QAbstractButton*>()) {
        // Skips buttons without text and those whose label already gave its key, which would
        // otherwise be asked for a second one.
        if (!button->text().isEmpty() && !labelled.contains(button) && button->parentWidget() != dialog.gbUpdateInfo) {
          texts << button->text();
        }
      }
      QStringList keys;
      for (const QString& text : texts) {
        // The letter after the first ampersand is the key: "Skip &blank frames" gives b. A text
        // with no ampersand, or with one at its very end, fails.
        const qsizetype at = text.indexOf(u'&');
        QVERIFY2(at >= 0 && at + 1 < text.size(), qPrintable(dialog.pages->tabText(page) + ": " + text));
        // Shortcuts do not tell capitals from small letters, so "&Quick" and "&quick" would clash.
        const QString key = text.mid(at + 1, 1).toLower();
        QVERIFY2(!keys.contains(key), qPrintable(dialog.pages->tabText(page) + ": " + key + " twice, in " + text));
        keys << key;
      }
      // Keeps the test from passing on a page where the search found next to nothing.
      QVERIFY(keys.size() >= 5);
    }
  }

private:
  // Lives as long as the test object, so it is in place before the first dialog is built.
  testing::TemporarySettings settings_;
};

// Supplies a main that creates the QApplication before the test object, as widgets need one. The
// moc include after it is required because a Q_OBJECT class is declared in this source file.
QTEST_MAIN(SettingsDialogTest)
#include "SettingsDialogTest.moc"
