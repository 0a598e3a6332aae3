#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kesta {

class TAboutBox;
class TfrmKestaMain;
class TfrmSettings;
class TSettingsDialogLink;

// True when the executable at Path carries the program's own name: its file
// name, upper-cased, is KESTA.EXE on Windows and KESTA elsewhere.
bool ExecutableNameAccepted(const QString& path);

// The message shown when the executable is named otherwise.
QString ExecutableNameMessage();

// The program's windows, created in the order the main window needs: the
// About box, the settings dialog with its persisted values loaded, then the
// main window, which writes into both.
class TKestaProgram {
public:
  TKestaProgram();
  ~TKestaProgram();

  TAboutBox& AboutBox() { return *about_box_; }
  TfrmSettings& Settings() { return *settings_; }
  TfrmKestaMain& MainWindow() { return *main_window_; }

private:
  // Destroyed in reverse: the main window first, while the dialog it reads still exists.
  std::unique_ptr<TAboutBox> about_box_;
  std::unique_ptr<TfrmSettings> settings_;
  std::unique_ptr<TSettingsDialogLink> settings_link_;
  std::unique_ptr<TfrmKestaMain> main_window_;
};

// The first argument that looks like an option ("-x") and names no existing
// file; empty when there is none. Qt's own options are gone by then.
QString RefusedOption(const std::vector<std::string>& arguments);

// The program: collects the arguments into ParamList, checks the executable's
// name, creates the windows, shows the main window and runs the event loop.
// Shown, when set, runs once the main window is on screen.
int RunKesta(int argc, char* argv[], const std::function<void(TKestaProgram&)>& shown = {});

}  // namespace kesta
