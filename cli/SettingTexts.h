#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/Settings.h"

namespace kesta {

// The stored text of each of the 26 setting keys, starting from the first-run
// defaults, as the command line builds them before a movie is indexed.
class SettingTexts {
public:
  SettingTexts();

  // Sets the stored text of Key (any letter case). Throws UsageError, with
  // Origin in front of the message, for an unknown key or, for a numeric edit
  // field, a text that is not a whole number within the field's limits.
  void Set(std::string_view key, std::string_view text, std::string_view origin);
  const std::string& Get(std::string_view key) const;

  // Clears Settings and adds every key with its text and fallback, in table order.
  void Store(TSettings& settings) const;

private:
  std::vector<std::string> texts_;
};

}  // namespace kesta
