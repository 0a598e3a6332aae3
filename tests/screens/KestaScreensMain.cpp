#include <QMenu>
#include <QTabWidget>
#include <QTimer>

#include "app/AboutBox.h"
#include "app/MainWindow.h"
#include "app/StartUp.h"
#include "settings/SettingsDialog.h"

namespace {

// The program of scripts/screenshots.sh: kesta's own windows, and KESTA_DEV_SHOW names what to show
// alone: a page of the settings dialog ("Indexing", "Output", "Other"), "About",
// "Hint" for a queued balloon hint at the schedule's count field, or the main
// window's "Menu"; the main window itself shows otherwise.
void ShowForScreenshot(const QString& what, kesta::TKestaProgram& program) {
  kesta::TfrmSettings& settings = program.Settings();
  if (what == "Menu") {
    QTimer::singleShot(300, &program.MainWindow(), [&program] {
      auto* menu = program.MainWindow().findChild<QMenu*>("popTray");
      menu->popup(program.MainWindow().mapToGlobal(QPoint(160, 120)));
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
