#include "RenderTestSupport.h"

#include <gtest/gtest.h>

#include "core/Platform.h"

namespace kesta {

namespace {

class NoDesktopEnvironment : public testing::Environment {
public:
  void SetUp() override {
    SetDocumentOpener([](const std::filesystem::path&) {});
  }
};

const testing::Environment* const kNoDesktop = testing::AddGlobalTestEnvironment(new NoDesktopEnvironment);

}  // namespace

RecordedEffects::RecordedEffects()
    : previous_sink_(SetDebugTraceSink([this](const std::string& text) { Traces.push_back(text); })),
      previous_opener_(SetDocumentOpener([this](const std::filesystem::path& path) { Opened.push_back(path); })) {}

RecordedEffects::~RecordedEffects() {
  SetDebugTraceSink(previous_sink_);
  SetDocumentOpener(previous_opener_);
}

}  // namespace kesta
