/*
 * Feeds a text file of KEY=VALUE lines into a SettingTexts, line by line. Each line is stripped of
 * its ending and outer blanks, split, and passed to SettingTexts::Set, which judges key and value.
 * Lines take effect as they are read, so those before a faulty line stay set when the error is
 * thrown, and a later line for the same key replaces an earlier one.
 */
#include "cli/SettingsFile.h"

#include <fstream>
#include <string>

#include "cli/UsageError.h"
#include "core/Format.h"

namespace kesta {
namespace {

// The result is a view into the argument, so it is valid only as long as that text is unchanged.
std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace

void ReadSettingsFile(const std::filesystem::path& file, SettingTexts& texts) {
  std::error_code error;
  // This overload reports a failed lookup through the status instead of throwing, so the tests
  // below can answer with a UsageError.
  const auto status = std::filesystem::status(file, error);
  if (!std::filesystem::exists(status)) throw UsageError(FormatText("--settings: '%s' does not exist", {file.string()}));
  if (!std::filesystem::is_regular_file(status)) {
    throw UsageError(FormatText("--settings: '%s' is not a file", {file.string()}));
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) throw UsageError(FormatText("--settings: cannot read '%s'", {file.string()}));
  std::string line;
  // Skipped lines are counted too, so the number in a message matches what an editor shows.
  for (int number = 1; std::getline(in, line); ++number) {
    // Binary mode leaves the CR of a CR LF line end in place on every platform.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Editors on some systems start a UTF-8 file with a byte order mark.
    if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    const std::string origin = FormatText("%s:%d", {file.string(), number});
    const std::string_view content = Trimmed(line);
    if (content.empty() || content.front() == '#') continue;
    // Only the first '=' splits: "A=b=c" gives key "A" and value "b=c". A '#' after the value
    // belongs to the value.
    const auto equals = line.find('=');
    if (equals == std::string::npos) {
      throw UsageError(FormatText("%s: expected KEY=VALUE, found '%s'", {origin, line}));
    }
    const std::string_view text(line);
    texts.Set(Trimmed(text.substr(0, equals)), Trimmed(text.substr(equals + 1)), origin);
  }
}

}  // namespace kesta
