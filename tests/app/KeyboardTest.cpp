// The main window and its questions from the keyboard alone: Shift+F10 and the
// Menu key open the right-click menu; Enter in the uninstall question answers No.
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "AppTestSupport.h"
#include "FakeSettingsLink.h"
#include "app/MainWindow.h"
#include "app/UninstallAction.h"

namespace kesta {

class KeyboardTest : public QObject {
  Q_OBJECT

  AppTestEnvironment environment_;

private slots:
  void MenuKeysOpenTheRightClickMenu_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    QTest::newRow("Menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
  }

  void MenuKeysOpenTheRightClickMenu() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    FakeSettingsLink settings;
    TfrmKestaMain window(settings, nullptr);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* menu = window.findChild<QMenu*>("popTray");
    QVERIFY(!menu->isVisible());
    QTest::keyClick(&window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY(menu->isVisible());
    // It opens over the window, not wherever the mouse happens to be.
    QVERIFY(window.frameGeometry().contains(menu->geometry().topLeft()));
    menu->hide();
  }

  // No is the default button, which Enter answers. The test answers No
  // itself: a Yes here would remove the test program.
  void UninstallQuestionDefaultsToNo() {
    QString text;
    bool no_is_default = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      answer.stop();
      text = box->text();
      no_is_default = box->defaultButton() == static_cast<QAbstractButton*>(box->button(QMessageBox::No));
      box->button(QMessageBox::No)->click();
    });
    answer.start(20);
    AskAndUninstall(nullptr);
    QVERIFY(no_is_default);
    QVERIFY2(text.contains("remove Kesta and its settings from this computer"), qPrintable(text));
    QVERIFY(!text.contains("PC") && !text.contains("registry", Qt::CaseInsensitive));
    QVERIFY(QFile::exists(QCoreApplication::applicationFilePath()));
  }
};

}  // namespace kesta

QTEST_MAIN(kesta::KeyboardTest)
#include "KeyboardTest.moc"
