#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/SettingKeys.h"
#include "core/Settings.h"

namespace kesta {

// The stored text of each of the 31 setting keys, starting from the first-run
// defaults, as the command line builds them before a movie is indexed.
class SettingTexts {
public:
  SettingTexts();

  // Sets the stored text of Key (any letter case). Throws UsageError, with
  // Origin in front of the message, for an unknown key or a text the key does
  // not take (see AcceptedValues).
  void Set(std::string_view key, std::string_view text, std::string_view origin);
  const std::string& Get(std::string_view key) const;
  // True once Key was set, whatever its text.
  bool Given(std::string_view key) const;

  // Clears Settings and adds every key with its text and fallback, in table order.
  void Store(TSettings& settings) const;

private:
  std::vector<std::string> texts_;
  std::vector<bool> given_;
};

// What a key's stored text may be, in words: "a whole number from 1 to 100",
// "0 or 1", "0 Percent, 1 Second, ...", "$ and 6 hexadecimal digits (BBGGRR)", "any text".
std::string AcceptedValues(const SettingKey& key);

}  // namespace kesta
