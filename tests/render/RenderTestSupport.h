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

// This test process's own temporary folder (test processes run side by side),
// removed when the tests end.
std::filesystem::path TestRoot();

// A fresh empty folder below TestRoot.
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
