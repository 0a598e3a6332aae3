#include <QApplication>
#include <QTabWidget>

#include "app/AboutBox.h"
#include "app/AppIcon.h"
#include "settings/SettingsDialog.h"

namespace {

// Development aid for scripts/screenshots.sh: KESTA_DEV_SHOW names the page of
// the settings dialog to show ("Indexing", "Output", "Other"), "About", or
// "Hint" for a queued balloon hint at the schedule's count field.
void ShowForScreenshot(const QString& what, kesta::TfrmSettings& settings, kesta::TAboutBox& about_box) {
  if (what == "About") {
    settings.hide();
    about_box.show();
    return;
  }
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
  QApplication app(argc, argv);
  QApplication::setApplicationName("Kesta Video Indexer");
  QApplication::setWindowIcon(kesta::KestaIcon());

  kesta::TAboutBox about_box;
  kesta::TfrmSettings settings;
  settings.LoadSettings();
  // Until the main window exists, the settings dialog is the program's window.
  settings.show();
  if (const QString what = qEnvironmentVariable("KESTA_DEV_SHOW"); !what.isEmpty()) {
    ShowForScreenshot(what, settings, about_box);
  }
  return QApplication::exec();
}
