/*
 * Small helpers for text, sizes, percentages and item lists. Apart from ParamList, which hands out
 * one list shared by all its callers, they keep no state. Some build on others: ZeroPadded pads
 * with blanks and lets SpacesToZeros turn them into digits, and ComboIndexText wraps ComboIndex.
 */
#include "core/Globals.h"

#include "core/Format.h"
#include "core/Rounding.h"
#include "core/TextCompare.h"

namespace kesta {

std::vector<std::string>& ParamList() {
  static std::vector<std::string> params;
  return params;
}

std::int32_t PercentOf(std::int32_t value, double percent) {
  return static_cast<std::int32_t>(Round(static_cast<double>(value) * percent / 100.0));
}

std::string PluralText(std::int64_t number, std::string_view name) {
  std::string text = std::to_string(number) + " " + std::string(name);
  if (number != 1) text += 's';
  return text;
}

// The limits are strict, so exactly 1048576 bytes reads "1024.00 KB".
std::string SizeText(std::int64_t size) {
  const double bytes = static_cast<double>(size);
  if (size > 1073741824) return FormatText("%f GB", {bytes / 1024 / 1024 / 1024});
  if (size > 1048576) return FormatText("%f MB", {bytes / 1024 / 1024});
  if (size > 1024) return FormatText("%f KB", {bytes / 1024});
  return FormatText("%d Bytes", {size});
}

std::string SpacesToZeros(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c == ' ') c = '0';
  }
  return result;
}

std::string FolderPath(std::string_view name) {
#ifdef _WIN32
  constexpr char kSeparator = '\\';
#else
  constexpr char kSeparator = '/';
#endif
  // A name made only of spaces counts as blank too. Past this line the name is not empty, so
  // back() is valid.
  if (name.find_first_not_of(' ') == std::string_view::npos) return std::string(".") + kSeparator;
  std::string path(name);
  if (path.back() != kSeparator) path += kSeparator;
  return path;
}

// 42 in width 5 first becomes "   42", then "00042".
std::string ZeroPadded(std::int32_t width, std::int64_t value) {
  return SpacesToZeros(FormatText("%" + std::to_string(width) + "s", {std::to_string(value)}));
}

std::int32_t ComboIndex(const std::vector<std::string>& items, std::string_view text) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (SameText(items[i], text)) return static_cast<std::int32_t>(i);
  }
  return -1;
}

std::string ComboIndexText(const std::vector<std::string>& items, std::string_view text) {
  try {
    return std::to_string(ComboIndex(items, text));
  } catch (...) {
    return "-1";  // a failing lookup counts as "no item", as the settings store expects
  }
}

std::int32_t CeilDiv(std::int32_t a, std::int32_t b) { return a / b + (a % b != 0 ? 1 : 0); }

void RemoveDisabledItems(std::vector<std::string>* list) {
  if (list == nullptr) return;
  // Going backwards, an erase shifts only items already checked. The last index visited is 1, and
  // an empty list ends the loop at once.
  for (std::size_t i = list->size(); i-- > 1;) {
    if (!(*list)[i].empty() && (*list)[i].front() == ';') list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
  }
}

}  // namespace kesta
