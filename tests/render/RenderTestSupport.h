/*
 * Gives render tests their common includes and a scoped recorder for debug traces.
 */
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

// Collects what DebugTrace receives while it lives.
class RecordedEffects {
public:
  RecordedEffects();
  ~RecordedEffects();
  // The installed sink points at this object, so a copy would record nothing and restore the sink
  // twice.
  RecordedEffects(const RecordedEffects&) = delete;
  RecordedEffects& operator=(const RecordedEffects&) = delete;

  std::vector<std::string> Traces;

private:
  DebugTraceSink previous_sink_;
};

}  // namespace kesta
