#include "cli/SettingTexts.h"

#include "cli/UsageError.h"
#include "core/Error.h"
#include "core/Format.h"
#include "core/SettingKeys.h"
#include "core/SettingReaders.h"

namespace kesta {
namespace {

std::size_t KeyPosition(std::string_view key, std::string_view origin) {
  const SettingKey* found = FindSettingKey(key);
  if (found == nullptr) throw UsageError(FormatText("%s: unknown setting key '%s'", {origin, key}));
  return static_cast<std::size_t>(found - SettingKeys().data());
}

}  // namespace

SettingTexts::SettingTexts() {
  for (const SettingKey& key : SettingKeys()) texts_.emplace_back(key.Default);
}

void SettingTexts::Set(std::string_view key, std::string_view text, std::string_view origin) {
  const std::size_t position = KeyPosition(key, origin);
  const SettingKey& entry = SettingKeys()[position];
  if (entry.Range) {
    try {
      NumberWithin(text, *entry.Range);
    } catch (const Error& error) {
      throw UsageError(FormatText("%s: %s: %s", {origin, entry.Key, error.what()}));
    }
  }
  texts_[position] = std::string(text);
}

const std::string& SettingTexts::Get(std::string_view key) const { return texts_[KeyPosition(key, "")]; }

void SettingTexts::Store(TSettings& settings) const {
  settings.Clear();
  for (std::size_t i = 0; i < texts_.size(); ++i) {
    settings.Add(SettingKeys()[i].Key, texts_[i], SettingKeys()[i].Fallback);
  }
}

}  // namespace kesta
