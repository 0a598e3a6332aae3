#include "RenderTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <system_error>

#include "core/Platform.h"
#include "core/SettingKeys.h"

namespace kesta {

TSettings SettingsWith(const std::vector<std::pair<std::string, std::string>>& values) {
  TSettings settings;
  for (const auto& [name, value] : values) settings.Add(name, value, "");
  for (const SettingKey& key : SettingKeys()) settings.Add(key.Key, key.Default, key.Fallback);
  return settings;
}

std::filesystem::path TestRoot() {
  static const std::filesystem::path root =
      std::filesystem::path(testing::TempDir()) / ("kesta_render_" + std::to_string(getpid()));
  return root;
}

std::filesystem::path FreshFolder(const std::string& name) {
  const std::filesystem::path folder = TestRoot() / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

namespace {

class NoDesktopEnvironment : public testing::Environment {
public:
  void SetUp() override {
    SetDocumentOpener([](const std::filesystem::path&) {});
  }
  void TearDown() override {
    std::error_code ignored;  // a leftover temporary folder is no test failure
    std::filesystem::remove_all(TestRoot(), ignored);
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

std::vector<std::string> FileNamesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace kesta
