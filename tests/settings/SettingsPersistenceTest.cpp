// What the settings dialog writes to its storage and reads back.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTabWidget>
#include <QTest>

#include "core/SettingKeys.h"
#include "settings/GuiTestSupport.h"
#include "settings/ColorButton.h"
#include "settings/FormStorage.h"
#include "settings/SettingsDialog.h"
#include "settings/WatermarkSample.h"

using namespace kesta;

namespace {

// Everything the storage keeps, as a list of comparable texts.
QStringList Snapshot(const TfrmSettings& dialog) {
  QStringList values;
  // Each entry is "name=value" in the order of the widget tree, so the lists of two dialogs built
  // alike can be compared directly.
  for (const QCheckBox* box : dialog.pages->findChildren<QCheckBox*>()) values << box->objectName() + "=" + (box->isChecked() ? "1" : "0");
  for (const QComboBox* list : dialog.pages->findChildren<QComboBox*>()) values << list->objectName() + "=" + list->currentText();
  for (const QLineEdit* edit : dialog.pages->findChildren<QLineEdit*>()) {
    // Qt gives editors inside its own widgets names starting with qt_; these and nameless ones are
    // not settings of the form.
    if (!edit->objectName().isEmpty() && !edit->objectName().startsWith("qt_")) values << edit->objectName() + "=" + edit->text();
  }
  // isHidden reads the widget's own flag. isVisible would be false for everything in a dialog that
  // has not been shown, such as the second one in everyStoredPropertyRoundTrips.
  values << "memDescr=" + dialog.memDescr->toPlainText() << "memReleaseNotes=" + dialog.memReleaseNotes->toPlainText()
         << "gbReleaseNotes=" + QString::number(!dialog.gbReleaseNotes->isHidden())
         << "page=" + dialog.pages->currentWidget()->objectName()
         << "tag=" + dialog.pages->property("Tag").toString()
         << "back=" + QString::number(dialog.collageBackColor->SelectedColor())
         << "font=" + dialog.lblWatermarkSample->font().toString()
         << "fontColor=" + QString::number(dialog.lblWatermarkSample->FontColor());
  return values;
}

// Writes the bytes without QSettings, so that entries it would never produce can be tested. The
// file is closed on return, before a dialog reads it.
void WriteStorageFile(const QString& file_name, const QByteArray& text) {
  QFile file(file_name);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(text);
}

}  // namespace

// Each test starts from cleared storage, fills it through a dialog, through OpenAppStorage or as
// raw bytes, and then checks what is stored or what a new dialog makes of it.
class SettingsPersistenceTest : public QObject {
  Q_OBJECT

private slots:
  void init() { settings_.Clear(); }

  void storageLivesInTheTestFolder() {
    QVERIFY(!settings_.FileName().isEmpty());
    // Guards the user's own configuration: the other tests clear and overwrite whatever file this
    // name points to.
    QVERIFY2(!settings_.FileName().startsWith(QDir::homePath() + "/.config"), qPrintable(settings_.FileName()));
  }

  void firstRunKeepsTheDefaults() {
    TfrmSettings dialog;
    dialog.LoadSettings();
    dialog.StoreSettings();
    // Loading from empty storage must leave the controls as they were built, and StoreSettings
    // must turn each of them into exactly the default text of its key.
    for (const SettingKey& key : SettingKeys()) QCOMPARE(dialog.Settings().ReadValue(key.Key), std::string(key.Default));
  }

  void everyStoredPropertyRoundTrips() {
    QStringList written;
    QRect placement;
    {
      TfrmSettings dialog;
      dialog.show();
      dialog.cbAvoidStartEnd->setChecked(false);
      dialog.cbCheckForUpdates->setChecked(false);
      dialog.edIndexEveryCount->setText("17");
      dialog.cbIndexEveryUnit->setCurrentText("Minute");
      dialog.cbRenderer->setCurrentText("File Sequence");
      dialog.cbStayOnTray->setChecked(true);
      dialog.cbResolutionTemplates->setCurrentText("Custom");
      dialog.edWidth->setText("1234");
      dialog.edHeight->setText("567");
      dialog.edtAvoidance->setText("9");
      QFont font("DejaVu Serif");
      font.setPointSize(17);
      font.setItalic(true);
      dialog.lblWatermarkSample->setFont(font);
      dialog.FontColor->SetSelectedColor(0x123456);
      dialog.cbOutputQuality->setCurrentText("Poor");
      // Non-ASCII letters and characters with a meaning in ini files, such as quotes, semicolon
      // and backslash, must survive the escaping.
      dialog.edtWatermark->setText("Ünïcode, \"quoted\"; 50% #1 \\ @at");
      dialog.cbActivateWatermark->setChecked(true);
      dialog.cbWatermarkPosition->setCurrentText("BotomRight");
      dialog.cbFileType->setCurrentText("GIF");
      dialog.edtRowsPerPage->setText("120");
      dialog.collageBackColor->SetSelectedColor(0xABCDEF);
      dialog.cbThumbnailSizeType->setCurrentIndex(1);
      dialog.edtThumbSize->setText("33");
      dialog.edtThumbWidth->setText("999");
      dialog.cbResampler->setCurrentText("Hermite");
      dialog.edtPicturesPerRow->setText("32");
      dialog.cbIndexLocation->setCurrentText("System Temporary Folder");
      dialog.cbFrameCounterWatermark->setCurrentText("Frame Number");
      // The comma, the empty line, the equals sign and the final line break could each be lost or
      // split in a one-line ini entry.
      dialog.memDescr->setPlainText("line one, with comma\n\nline = three\n");
      dialog.cbRandom->setChecked(true);
      dialog.memReleaseNotes->setPlainText("1.0.0.10\n- faster");
      dialog.gbReleaseNotes->show();
      dialog.cbCollage->setChecked(true);
      dialog.pages->setCurrentIndex(2);
      dialog.setGeometry(40, 50, 600, 700);
      // Read back from the window instead of repeating the numbers, so any adjustment made by the
      // window is part of the expected value.
      placement = dialog.geometry();
      written = Snapshot(dialog);
      // There is no SaveSettings call here; closing the dialog has to write the storage, or the
      // second dialog finds nothing.
      dialog.close();
    }
    TfrmSettings dialog;
    // If a new dialog already equalled the written state, the comparison after loading would prove
    // nothing.
    QVERIFY(Snapshot(dialog) != written);
    dialog.LoadSettings();
    QCOMPARE(Snapshot(dialog), written);
    QCOMPARE(dialog.geometry(), placement);
    // Restored values ran their handlers.
    QVERIFY(dialog.gbUpdateInfo->isHidden());
    QVERIFY(!dialog.pnlStackInPages->isHidden());
    // Index 1 of cbThumbnailSizeType was stored, which swaps the size editor for the width editor.
    QVERIFY(dialog.edtThumbSize->isHidden() && !dialog.edtThumbWidth->isHidden());
    QVERIFY(dialog.edtWatermark->isEnabled());
  }

  void valueNamesAndEncodings() {
    {
      TfrmSettings dialog;
      dialog.memDescr->setPlainText("a\nb");
      dialog.edtThumbSize->setFocus();
      dialog.SaveSettings();
    }
    const auto storage = OpenAppStorage();
    storage->beginGroup("Settings");
    // Names are the control and its property joined by an underscore. Changing a name or an
    // encoding here means that files written earlier no longer load in full. Note the upper-case
    // boolean words, the $ before colors, the page stored by object name and the memo's "a\nb"
    // stored with a carriage return.
    const std::pair<const char*, QString> expected[] = {
        {"FormVersion", "1"},
        {"edWidth_Text", "320"},
        {"cbAvoidStartEnd_Checked", "TRUE"},
        {"cbStayOnTray_Checked", "FALSE"},
        {"cbRenderer_Text", "HTML Index Page"},
        {"cbWatermarkPosition_Text", "Bottom"},
        {"cbResolutionTemplates_Text", "Default"},
        {"collageBackColor_SelectedColor", "$FFFFFF"},
        {"memDescr_Lines", "a\r\nb"},
        {"pages_ActivePage", "TabSheet1"},
        {"pages_Tag", "1"},
        {"gbReleaseNotes_Visible", "FALSE"},
        {"Flags", "0"},
        {"MinMaxPos", "-1,-1,-1,-1"},
    };
    for (const auto& [name, value] : expected) QCOMPARE(storage->value(name).toString(), value);
    // The entry starts with the text color, then the family. The rest is left open.
    QVERIFY(storage->value("lblWatermarkSample_Font").toString().startsWith("$FFFFFF,Trebuchet MS,"));
    // The position depends on the desktop, so only its form is checked: four whole numbers,
    // possibly negative, without spaces.
    QVERIFY(QRegularExpression("^-?\\d+,-?\\d+,-?\\d+,-?\\d+$").match(storage->value("NormPos").toString()).hasMatch());
    QVERIFY(storage->value("PixelsPerInch").toInt() > 0);
    QVERIFY(storage->contains("ActiveControl"));
  }

  void booleanWords_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("checked");
    QTest::newRow("YES") << "YES" << true;
    QTest::newRow("y") << "y" << true;
    QTest::newRow("TRUE") << "TRUE" << true;
    QTest::newRow("no") << "no" << false;
    QTest::newRow("N") << "N" << false;
    QTest::newRow("FALSE") << "FALSE" << false;
    // The box starts out checked, so an unknown word gives true; the no, N and FALSE rows show
    // that the entry is really read.
    QTest::newRow("other word keeps the default") << "maybe" << true;
  }

  void booleanWords() {
    QFETCH(QString, word);
    QFETCH(bool, checked);
    {
      const auto storage = OpenAppStorage();
      // Without a form version of at least 1 the checkbox entry would be ignored, see
      // nothingIsReadBelowFormVersionOne.
      storage->setValue("Settings/FormVersion", "1");
      storage->setValue("Settings/cbAvoidStartEnd_Checked", word);
    }
    TfrmSettings dialog;
    dialog.LoadSettings();
    QCOMPARE(dialog.cbAvoidStartEnd->isChecked(), checked);
  }

  void nothingIsReadBelowFormVersionOne() {
    // Text that is no number, such as "x", counts as below one too. The stored 640 must then be
    // ignored and the built-in 320 stay.
    for (const char* version : {"0", "", "x"}) {
      {
        const auto storage = OpenAppStorage();
        storage->setValue("Settings/FormVersion", version);
        storage->setValue("Settings/edWidth_Text", "640");
      }
      TfrmSettings dialog;
      dialog.LoadSettings();
      QCOMPARE(dialog.edWidth->text(), QString("320"));
    }
  }

  void restoredTemplateKeepsTheRestoredSize() {
    // Selecting a template while loading must not recalculate the size: with 640x480 stored beside
    // 1000 and 500, the fields still have to show 1000 and 500.
    for (const char* name : {"Custom", "Half of Current", "640x480-VGA/MCGA"}) {
      {
        const auto storage = OpenAppStorage();
        storage->setValue("Settings/FormVersion", "1");
        storage->setValue("Settings/edWidth_Text", "1000");
        storage->setValue("Settings/edHeight_Text", "500");
        storage->setValue("Settings/cbResolutionTemplates_Text", name);
      }
      TfrmSettings dialog;
      dialog.LoadSettings();
      QCOMPARE(dialog.cbResolutionTemplates->currentText(), QString(name));
      QCOMPARE(dialog.edWidth->text(), QString("1000"));
      QCOMPARE(dialog.edHeight->text(), QString("500"));
      QVERIFY(dialog.edWidth->isEnabled());
    }
    // The size entries of the last round are still stored; only the template changes. The
    // temporary storage object is gone at the end of this statement, before the dialog loads.
    OpenAppStorage()->setValue("Settings/cbResolutionTemplates_Text", "Default");
    TfrmSettings dialog;
    dialog.LoadSettings();
    QVERIFY(!dialog.edWidth->isEnabled() && !dialog.edHeight->isEnabled());
  }

  void damagedFileLoadsAndKeepsEverythingElse() {
    const QByteArray huge_memo = "memDescr_Lines=" + QByteArray(2'000'000, 'm') + "\n";
    // Bad entries are mixed with good ones, so a loader that gives up at the first bad entry would
    // miss the later good values.
    WriteStorageFile(settings_.FileName(),
                     "[Settings]\n"
                     "FormVersion=1\n"
                     "edWidth_Text=99999\n"
                     "edHeight_Text=480\n"
                     "edtRowsPerPage_Text=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x6QPoint\\0\\0\\0\\0\\x1\\0\\0\\0\\x2)\n"
                     "edtPicturesPerRow_Text=8\n"
                     "cbFileType_Text=TIFF\n"
                     "cbRenderer_Text=Flash Gallery\n"
                     "cbThumbnailSizeType_Text=Furlongs\n"
                     "cbIndexLocation_Text=my documents\n"
                     "cbOutputQuality_Text=Best, or better\n"
                     "lblWatermarkSample_Font=not a font at all\n"
                     "collageBackColor_SelectedColor=purple\n"
                     "pages_ActivePage=GroupBox1\n"
                     "pages_Tag=many\n"
                     "NormPos=1,2,three\n"
                     "ActiveControl=nothing such\n"
                     "cbStayOnTray_Checked=TRUE\n"
                     "edtWatermark_Text=kept, with comma\n" +
                         huge_memo);
    TfrmSettings dialog;
    dialog.LoadSettings();
    // 99999 is dropped as a whole, not cut down to the limit, so the field keeps its starting
    // value.
    QCOMPARE(dialog.edWidth->text(), QString("320"));  // refused by its limit
    QCOMPARE(dialog.edHeight->text(), QString("480"));
    QCOMPARE(dialog.edtRowsPerPage->text(), QString("4"));  // a value that is no text is skipped
    QCOMPARE(dialog.edtPicturesPerRow->text(), QString("8"));
    // A text that matches no item clears the selection instead of keeping the default one.
    QCOMPARE(dialog.cbFileType->currentIndex(), -1);
    QCOMPARE(dialog.cbRenderer->currentIndex(), -1);
    QVERIFY(dialog.pnlStackInPages->isHidden());
    // With no unit selected, the handler falls back to showing the size editor.
    QVERIFY(!dialog.edtThumbSize->isHidden() && dialog.edtThumbWidth->isHidden());
    // Items are matched without regard to case, and the box shows the list's own spelling.
    QCOMPARE(dialog.cbIndexLocation->currentText(), QString("My Documents"));
    QCOMPARE(dialog.cbOutputQuality->currentIndex(), -1);
    QCOMPARE(dialog.lblWatermarkSample->font().family(), QString("Trebuchet MS"));
    QCOMPARE(dialog.collageBackColor->SelectedColor(), 0xFFFFFFu);
    // GroupBox1 is not the name of a page, so the first page stays current.
    QCOMPARE(dialog.pages->currentWidget(), dialog.TabSheet1);
    QVERIFY(dialog.cbStayOnTray->isChecked());
    // QSettings takes an unquoted comma as a list separator, so this entry arrives as two parts
    // and has to be joined into one text again.
    QCOMPARE(dialog.edtWatermark->text(), QString("kept, with comma"));
    QCOMPARE(dialog.memDescr->toPlainText().size(), 2'000'000);
    dialog.StoreSettings();
    // The form storage keeps the item text, but these settings keep the index: -1 for no selection
    // and 2 for My Documents.
    QCOMPARE(dialog.Settings().ReadValue("FileType"), std::string("-1"));
    QCOMPARE(dialog.Settings().ReadValue("Renderer"), std::string("-1"));
    QCOMPARE(dialog.Settings().ReadValue("IndexLocation"), std::string("2"));
  }

private:
  // Shared by all tests of the class and emptied by init, so no test may rely on what another one
  // stored.
  testing::TemporarySettings settings_;
};

QTEST_MAIN(SettingsPersistenceTest)
#include "SettingsPersistenceTest.moc"
