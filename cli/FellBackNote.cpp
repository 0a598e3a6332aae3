/*
 * Words the note for a movie no longer than its schedule's step. FellBackNote joins the asked step
 * from EveryText and the length from SecondsText with the fallback percentage, so the sentence
 * quotes the settings asked for and not those finally used.
 */
#include "cli/FellBackNote.h"

#include <cctype>

#include "core/Format.h"
#include "core/Globals.h"
#include "core/ScheduleFit.h"
#include "core/SettingReaders.h"

namespace kesta {
namespace {

// "1 minute", "30 seconds", "100 percent": a schedule's step in words.
std::string EveryText(const TSettings& settings) {
  const std::int32_t count = ReadNumber(settings, SettingId::IndexEveryCount);
  const std::int32_t unit = ReadItem(settings, SettingId::IndexEveryUnit);
  std::string name(KeyOf(SettingId::IndexEveryUnit).Items[static_cast<std::size_t>(unit)]);
  // tolower is undefined for negative values, hence the unsigned char cast.
  for (char& letter : name) letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  return unit == kUnitPercent ? FormatText("%d percent", {count}) : PluralText(count, name);
}

// Seconds with at most two decimals and no trailing zeros: "10", "2.5".
std::string SecondsText(double seconds) {
  std::string text = FormatText("%f", {seconds});
  while (text.back() == '0') text.pop_back();
  // For 10.00 the zeros go first, then the separator left at the end, giving 10; 2.50 stops at
  // 2.5.
  if (text.back() == DecimalSeparator()) text.pop_back();
  return text;
}

}  // namespace

std::string FellBackNote(const TSettings& asked, double duration) {
  return FormatText("every %s is not shorter than the movie (%s s); indexing every %d percent",
                    {EveryText(asked), SecondsText(duration), kFallbackCount});
}

}  // namespace kesta
