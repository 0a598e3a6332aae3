#pragma once

#include <QString>
#include <QTemporaryDir>
#include <filesystem>
#include <mutex>
#include <vector>

namespace kesta {

// Everything a GUI test writes stays in one temporary folder: the stored
// settings, the desktop and documents folders; documents the program opens are
// recorded instead of being handed to the desktop.
class AppTestEnvironment {
public:
  AppTestEnvironment();
  ~AppTestEnvironment();

  std::filesystem::path Folder() const;
  // A fresh sub-folder of the temporary folder.
  std::filesystem::path NewFolder(const std::string& name) const;
  std::vector<std::filesystem::path> Opened() const;

private:
  QTemporaryDir dir_;
  mutable std::mutex mutex_;
  std::vector<std::filesystem::path> opened_;
};

}  // namespace kesta
