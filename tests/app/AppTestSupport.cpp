#include "AppTestSupport.h"

#include <QSettings>
#include <QStandardPaths>

#include "core/Platform.h"

namespace kesta {

AppTestEnvironment::AppTestEnvironment() {
  QStandardPaths::setTestModeEnabled(true);
  const QString folder = dir_.path();
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder + QStringLiteral("/config"));
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder + QStringLiteral("/config"));
  qputenv("XDG_CONFIG_HOME", (folder + QStringLiteral("/config")).toUtf8());
  qputenv("HOME", folder.toUtf8());
  SetDocumentOpener([this](const std::filesystem::path& file) {
    const std::lock_guard lock(mutex_);
    opened_.push_back(file);
  });
}

AppTestEnvironment::~AppTestEnvironment() { SetDocumentOpener({}); }

std::filesystem::path AppTestEnvironment::Folder() const { return dir_.path().toStdString(); }

std::filesystem::path AppTestEnvironment::NewFolder(const std::string& name) const {
  const std::filesystem::path folder = Folder() / name;
  std::filesystem::create_directories(folder);
  return folder;
}

std::vector<std::filesystem::path> AppTestEnvironment::Opened() const {
  const std::lock_guard lock(mutex_);
  return opened_;
}

}  // namespace kesta
