#include "app/StartUp.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/AboutBox.h"
#include "app/AppIcon.h"
#include "app/InstalledProgram.h"
#include "app/MainWindow.h"
#include "app/SettingsDialogLink.h"
#include "app/SingleInstance.h"
#include "app/TerminationSignal.h"
#include "app/UninstallAction.h"
#include "update/Uninstall.h"
#include "core/Globals.h"
#include "core/Version.h"
#include "settings/SettingsDialog.h"

namespace kesta {
namespace {

#ifdef _WIN32
constexpr const char* kExecutableName = "KESTA.EXE";
#else
constexpr const char* kExecutableName = "KESTA";
#endif

// How long a second program waits for the first to take its files before it starts itself.
constexpr int kHandOverTimeoutMs = 2000;
// The exit status of a program ended by SIGTERM, as kesta-cli's.
constexpr int kTerminatedStatus = 128 + SIGTERM;

}  // namespace

bool ExecutableNameAccepted(const QString& path) {
  return QFileInfo(path).fileName().toUpper() == QString::fromLatin1(kExecutableName);
}

QString ExecutableNameMessage() {
  return QStringLiteral("The application expects that the executable is called\n\n%1\n\n"
                        "Please rename the file to %1 and restart")
      .arg(QString::fromLatin1(kExecutableName));
}

TKestaProgram::TKestaProgram()
    : about_box_(std::make_unique<TAboutBox>()), settings_(std::make_unique<TfrmSettings>()) {
  settings_->LoadSettings();
  settings_link_ = std::make_unique<TSettingsDialogLink>(*settings_);
  main_window_ = std::make_unique<TfrmKestaMain>(*settings_link_, about_box_.get());
  main_window_->SetCheckForUpdates([this] { settings_->CheckForUpdates(); });
  QObject::connect(settings_.get(), &TfrmSettings::UpdateTimerRequested, main_window_.get(),
                   &TfrmKestaMain::EnableUpdateTimer);
  // Only an installed program can be uninstalled: a build folder is no
  // installation, and a packaged program is removed by the package manager.
  const QString program = QCoreApplication::applicationFilePath();
  const QString prefix = InstallPrefix(program);
  if (prefix.isEmpty()) {
    main_window_->SetUninstall({}, QStringLiteral("Nothing to uninstall: this Kesta runs from %1, not from an installation")
                                       .arg(QFileInfo(program).path()));
  } else if (kDistributionPackage) {
    main_window_->SetUninstall({}, QStringLiteral("Kesta is installed in %1 by a package: remove it with the package manager").arg(prefix));
  } else {
    main_window_->SetUninstall([this] { AskAndUninstall(main_window_.get()); },
                               QStringLiteral("Removes Kesta, installed in ") + prefix);
  }
}

TKestaProgram::~TKestaProgram() = default;

QString RefusedOption(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    std::error_code error;
    if (argument.size() > 1 && argument.front() == '-' && !std::filesystem::exists(argument, error)) {
      return QString::fromStdString(argument);
    }
  }
  return {};
}

int RunKesta(int argc, char* argv[], const std::function<void(TKestaProgram&)>& shown) {
  // QApplication takes its own options (-style, -platform, ...) out of argv;
  // what is left are movies, as given.
  QApplication app(argc, argv);
  const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
  if (const QString option = RefusedOption(arguments); !option.isEmpty()) {
    // Said on the terminal that typed it: a file manager never passes options.
    std::fprintf(stderr, "kesta: unknown option: %s\nkesta --help lists the options.\n", option.toLocal8Bit().constData());
    return 2;
  }
  for (const std::string& argument : arguments) ParamList().push_back(argument);

  if (!ExecutableNameAccepted(QCoreApplication::applicationFilePath())) {
    QMessageBox::critical(nullptr, QStringLiteral("Kesta Video Indexer"), ExecutableNameMessage());
    return 1;
  }
  // Also the X11 window class, which the desktop entry's StartupWMClass names.
  QApplication::setApplicationName(QStringLiteral("Kesta Video Indexer"));
  // Wayland desktops find the window's desktop entry (name and icon) by this id.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.orlanfield.Kesta"));
  QApplication::setWindowIcon(KestaIcon());

  // A program of this user runs already: it takes the files, this one ends.
  QStringList files;
  for (const std::string& argument : arguments) files << QString::fromStdString(argument);
  if (TSingleInstance::HandOver(files, kHandOverTimeoutMs)) return 0;
  TSingleInstance instance;
  instance.Listen();

  // The program ends when the main window closes, not when the last visible
  // window does: the settings dialog may be closed while the window sits in the tray.
  QApplication::setQuitOnLastWindowClosed(false);
  TKestaProgram program;
  QObject::connect(&app, &QGuiApplication::commitDataRequest, &program.MainWindow(),
                   [&program] { program.MainWindow().EndSession(); });
  TfrmKestaMain& window = program.MainWindow();
  // Exit ends the process at once, past every destructor: the socket goes first.
  window.SetExitProcess([&instance](int code) {
    instance.Close();
    std::_Exit(code);
  });
  // A logout or shutdown: the batch ends its output, the state is saved and the socket goes.
  TTerminationSignal termination;
  QObject::connect(&termination, &TTerminationSignal::Terminated, &window, [&window, &instance] {
    window.EndSession();
    instance.Close();
    QCoreApplication::exit(kTerminatedStatus);
  });
  QObject::connect(&instance, &TSingleInstance::FilesArrived, &window, [&window](const QStringList& handed) {
    window.actShowExecute();
    if (!handed.isEmpty()) window.RequestIndexing(handed);
  });
  window.show();
  window.raise();
  window.activateWindow();
  if (shown) shown(program);
  return QApplication::exec();
}

}  // namespace kesta
