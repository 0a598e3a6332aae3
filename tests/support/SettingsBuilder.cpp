#include "support/SettingsBuilder.h"

#include "core/SettingKeys.h"
#include "core/TextCompare.h"

namespace kesta {

TSettings SettingsWith(const std::vector<std::pair<std::string, std::string>>& values) {
  TSettings settings;
  for (const SettingKey& key : SettingKeys()) {
    std::string value(key.Default);
    for (const auto& [name, text] : values) {
      if (SameText(name, key.Key)) value = text;
    }
    settings.Add(key.Key, value, key.Fallback);
  }
  // A name the table does not know is kept too, for tests of what readers make of it.
  for (const auto& [name, text] : values) {
    if (FindSettingKey(name) == nullptr) settings.Add(name, text, "");
  }
  return settings;
}

}  // namespace kesta
