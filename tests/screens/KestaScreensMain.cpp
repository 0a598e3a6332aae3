#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QProgressBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>
#include <QPushButton>

#include "app/AboutBox.h"
#include "app/BatchController.h"
#include "app/MainWindow.h"
#include "app/StartUp.h"
#include "settings/SettingsDialog.h"

namespace {

// The program of scripts/screenshots.sh: kesta's own windows, and KESTA_DEV_SHOW names what to show
// alone: a page of the settings dialog ("Indexing", "Output", "Other"), "About",
// "Hint" for a queued balloon hint at the schedule's count field, "Templates"
// for the open list of resolution templates, "Sheet" for the "Output" page once
// "Contact Sheet" was pressed, or the main window's "Menu" ("MenuTip": with the
// tooltip of the disabled Uninstall item); the
// main window itself shows otherwise. "Drag" shows the main window with the
// text of a refused drag (the file dragged is no movie). "Exit" runs the window's Exit action once
// it shows, "ExitAfterBatch" once the first batch ended, for tests of what quitting leaves behind. "Stopped" (with a movie) asks for one more
// movie and then stops at the fifth frame, so the window shows where the batch stopped.
void ShowForScreenshot(const QString& what, kesta::TKestaProgram& program) {
  kesta::TfrmSettings& settings = program.Settings();
  if (what == "Stopped") {
    kesta::TfrmKestaMain& window = program.MainWindow();
    auto* gauge = window.findChild<QProgressBar*>("pbarFiles");
    QObject::connect(gauge, &QProgressBar::valueChanged, &window, [&window, reports = 0]() mutable {
      if (++reports != 5) return;
      window.RequestIndexing({QStringLiteral("/home/user/the next movie.mp4")});
      window.findChild<QAction*>("actStop")->trigger();
    });
    return;
  }
  if (what == "ExitAfterBatch") {
    kesta::TfrmKestaMain& window = program.MainWindow();
    QObject::connect(&window.Batch(), &kesta::BatchController::BatchEnded, &window,
                     [&window] { window.findChild<QAction*>("actExit")->trigger(); });
    return;
  }
  if (what == "Exit") {
    QTimer::singleShot(500, &program.MainWindow(),
                       [&program] { program.MainWindow().findChild<QAction*>("actExit")->trigger(); });
    return;
  }
  if (what == "Drag") {
    program.MainWindow().DropTargetDragAccept({QStringLiteral("/home/user/notes.txt")});
    return;
  }
  if (what == "Menu" || what == "MenuTip") {
    QTimer::singleShot(300, &program.MainWindow(), [&program, what] {
      auto* menu = program.MainWindow().findChild<QMenu*>("popTray");
      menu->popup(program.MainWindow().mapToGlobal(QPoint(160, 120)));
      if (what != "MenuTip") return;
      // The tooltip a pointer resting on the disabled Uninstall item brings up.
      QTimer::singleShot(300, menu, [menu, &program] {
        QAction* uninstall = program.MainWindow().findChild<QAction*>("actUninstall");
        const QRect item = menu->actionGeometry(uninstall);
        QToolTip::showText(menu->mapToGlobal(item.center()), uninstall->toolTip(), menu);
      });
    });
    return;
  }
  program.MainWindow().hide();
  if (what == "About") {
    program.AboutBox().show();
    return;
  }
  settings.show();
  if (what == "Hint") {
    settings.QueueHint(settings.edIndexEveryCount,
                       "The chosen schedule does not fit the movie.\nIt was reset to every 5 Percent.", "Out of range",
                       kesta::TBalloonIcon::Error);
    settings.FormShow();
    return;
  }
  if (what == "Sheet") {
    settings.pages->setCurrentWidget(settings.TabSheet1);
    settings.btnContactSheet->click();
    return;
  }
  if (what == "Templates") {
    settings.pages->setCurrentWidget(settings.TabSheet1);
    QTimer::singleShot(300, &settings, [&settings] { settings.cbResolutionTemplates->showPopup(); });
    return;
  }
  for (int i = 0; i < settings.pages->count(); ++i) {
    if (settings.pages->tabText(i) == what) settings.pages->setCurrentIndex(i);
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  return kesta::RunKesta(argc, argv, [](kesta::TKestaProgram& program) {
    if (const QString what = qEnvironmentVariable("KESTA_DEV_SHOW"); !what.isEmpty() && what != "Main") {
      ShowForScreenshot(what, program);
    }
  });
}
