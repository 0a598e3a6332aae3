#include "app/StartUp.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <string>
#include <vector>

#include "app/AboutBox.h"
#include "app/AppIcon.h"
#include "app/MainWindow.h"
#include "app/SettingsDialogLink.h"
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
  // A packaged program is removed by the package manager: its Uninstall item stays disabled.
  if (!kDistributionPackage) {
    main_window_->SetUninstall([this] {
      const auto answer = QMessageBox::warning(main_window_.get(), QStringLiteral("Kesta Video Indexer"),
                                               kUninstallConfirmText, QMessageBox::Yes | QMessageBox::No);
      if (answer != QMessageBox::Yes) return;
      Uninstall(QCoreApplication::applicationFilePath(), [this](const QString& message) {
        QMessageBox::critical(main_window_.get(), QStringLiteral("Kesta Video Indexer"), message);
      });
    });
  }
}

TKestaProgram::~TKestaProgram() = default;

int RunKesta(int argc, char* argv[], const std::function<void(TKestaProgram&)>& shown) {
  // Taken before QApplication removes the options it knows: every argument is a movie, as given.
  const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
  QApplication app(argc, argv);
  for (const std::string& argument : arguments) ParamList().push_back(argument);

  if (!ExecutableNameAccepted(QCoreApplication::applicationFilePath())) {
    QMessageBox::critical(nullptr, QStringLiteral("Kesta Video Indexer"), ExecutableNameMessage());
    return 1;
  }
  QApplication::setApplicationName(QStringLiteral("Kesta Video Indexer"));
  // Wayland desktops find the window's desktop entry (name and icon) by this id.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.orlanfield.Kesta"));
  TfrmKestaMain::SetApplicationTitle(QStringLiteral("Kesta Video Indexer"));
  QApplication::setWindowIcon(KestaIcon());

  // The program ends when the main window closes, not when the last visible
  // window does: the settings dialog may be closed while the window sits in the tray.
  QApplication::setQuitOnLastWindowClosed(false);
  TKestaProgram program;
  QObject::connect(&app, &QGuiApplication::commitDataRequest, &program.MainWindow(),
                   [&program] { program.MainWindow().EndSession(); });
  program.MainWindow().show();
  program.MainWindow().raise();
  program.MainWindow().activateWindow();
  if (shown) shown(program);
  return QApplication::exec();
}

}  // namespace kesta
