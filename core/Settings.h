#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kesta {

// The name/value store the indexing code reads its settings from. Every value
// is text; the store keeps the order of Add, keeps duplicates and interprets nothing.
class TSettings {
public:
  void Add(std::string_view name, std::string_view value, std::string_view fallback);
  void Clear();
  // Replaces the value of the first entry whose name equals Name without regard
  // to case; adds an entry without fallback when there is none.
  void SetValue(std::string_view name, std::string_view value);
  // The value of the first entry whose name equals Name without regard to case;
  // the empty text when no entry has that name.
  std::string ReadValue(std::string_view name) const;

  const std::vector<std::string>& Names() const { return names_; }
  const std::vector<std::string>& Values() const { return values_; }
  const std::vector<std::string>& Fallbacks() const { return fallbacks_; }

private:
  std::vector<std::string> names_;
  std::vector<std::string> values_;
  std::vector<std::string> fallbacks_;
};

}  // namespace kesta
