/*
 * Keeps entries in three parallel vectors, where one index addresses a name, its value and its
 * fallback. Lookups scan from the front, so the first of several equal names wins.
 */
#include "core/Settings.h"

#include "core/TextCompare.h"

namespace kesta {

void TSettings::Add(std::string_view name, std::string_view value, std::string_view fallback) {
  names_.emplace_back(name);
  values_.emplace_back(value);
  fallbacks_.emplace_back(fallback);
}

void TSettings::SetValue(std::string_view name, std::string_view value) {
  for (std::size_t i = 0; i < names_.size(); ++i) {
    if (SameText(names_[i], name)) {
      // Only the value changes; the entry keeps its place and fallback.
      values_[i] = std::string(value);
      return;
    }
  }
  Add(name, value, "");
}

void TSettings::Clear() {
  names_.clear();
  values_.clear();
  fallbacks_.clear();
}

std::string TSettings::ReadValue(std::string_view name) const {
  for (std::size_t i = 0; i < names_.size(); ++i) {
    if (SameText(names_[i], name)) return values_[i];
  }
  return {};
}

}  // namespace kesta
