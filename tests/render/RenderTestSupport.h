#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/Platform.h"
#include "core/Settings.h"
#include "render/FileRenderer.h"

namespace kesta {

// First-run settings with some values replaced.
TSettings SettingsWith(const std::vector<std::pair<std::string, std::string>>& values);

// A fresh empty folder below the test's temporary folder.
std::filesystem::path FreshFolder(const std::string& name);

// Collects what DebugTrace and OpenDocument receive while it lives. Outside one,
// opening a document in these tests does nothing: no test opens a real window.
class RecordedEffects {
public:
  RecordedEffects();
  ~RecordedEffects();
  RecordedEffects(const RecordedEffects&) = delete;
  RecordedEffects& operator=(const RecordedEffects&) = delete;

  std::vector<std::string> Traces;
  std::vector<std::filesystem::path> Opened;

private:
  DebugTraceSink previous_sink_;
  DocumentOpener previous_opener_;
};

// Names of the files in a folder, sorted.
std::vector<std::string> FileNamesIn(const std::filesystem::path& folder);

}  // namespace kesta
