#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/Platform.h"
#include "core/Settings.h"
#include "render/FileRenderer.h"
#include "support/ScratchFolder.h"
#include "support/SettingsBuilder.h"

namespace kesta {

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

}  // namespace kesta
