#include <QApplication>

#include "app/AboutBox.h"
#include "app/AppIcon.h"
#include "settings/SettingsDialog.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Kesta Video Indexer");
  QApplication::setWindowIcon(kesta::KestaIcon());

  kesta::TAboutBox about_box;
  kesta::TfrmSettings settings;
  settings.LoadSettings();
  // Until the main window exists, the settings dialog is the program's window.
  settings.show();
  return QApplication::exec();
}
