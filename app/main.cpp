#include <QMenu>
#include <QTabWidget>
#include <QTimer>

#include <cstring>
#include <iostream>

#include "app/AboutBox.h"
#include "app/AppVersion.h"
#include "app/MainWindow.h"
#include "app/StartUp.h"
#include "settings/SettingsDialog.h"

namespace {

// Development aid for scripts/screenshots.sh: KESTA_DEV_SHOW names what to show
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

// --version and --help answer on stdout before any window exists, so scripts
// and the self-update's trial run of a new program can ask without a display.
// True when one of them was answered.
bool AnswerInformationOption(int argc, char* argv[]) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::cout << kesta::kFileVersion << '\n';
      return true;
    }
    if (std::strcmp(argv[i], "--help") == 0) {
      std::cout << "usage: kesta [MOVIE...]\n"
                   "  Opens the movies named and indexes them; without movies the main window waits for some.\n"
                   "  --version  prints the version and ends\n"
                   "  --help     prints this text and ends\n";
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (AnswerInformationOption(argc, argv)) return 0;
  return kesta::RunKesta(argc, argv, [](kesta::TKestaProgram& program) {
    if (const QString what = qEnvironmentVariable("KESTA_DEV_SHOW"); !what.isEmpty() && what != "Main") {
      ShowForScreenshot(what, program);
    }
  });
}
