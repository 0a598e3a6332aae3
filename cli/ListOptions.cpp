/*
 * Builds the words, help texts and type names of command-line options that choose from a setting's
 * item list. OfferedItems pairs each word with its stored position, taken from the option's own
 * Words function or else from the key's items, and ListHelp renders those pairs with the default
 * marked. The texts for --every come straight from the unit items, so they follow changes to that
 * list.
 */
#include "cli/ListOptions.h"

#include <cctype>

#include "core/CaptureSchedule.h"
#include "core/Convert.h"
#include "graphics/ImageTypes.h"
#include "render/OutputForms.h"
#include "render/RendererSettings.h"

namespace kesta {
namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// "a, b or c".
std::string Listed(const std::vector<std::string>& words) {
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) text += i + 1 == words.size() ? " or " : ", ";
    text += words[i];
  }
  return text;
}

}  // namespace

std::string ItemWord(std::string_view item) {
  const std::string word = Lower(item.substr(0, item.find(' ')));
  return word == "botomright" ? "bottomright" : word;
}

std::vector<OfferedItem> OutputFormWords() {
  std::vector<OfferedItem> words;
  for (const OutputForm& form : OutputForms()) {
    if (!form.CliWord.empty()) words.push_back({form.Value, std::string(form.CliWord)});
  }
  return words;
}

std::vector<OfferedItem> ImageTypeWords() {
  std::vector<OfferedItem> words;
  for (const ImageType& type : ImageTypes()) {
    // The position is the distance from the table's start, so the loop must bind by reference: a
    // copy would have an unrelated address.
    words.push_back({static_cast<std::int32_t>(&type - ImageTypes().data()), std::string(type.CliWord)});
  }
  return words;
}

std::vector<OfferedItem> LocationWords() {
  return {{kLocationSourceFolder, "source"}, {kLocationDesktop, "desktop"}, {kLocationDocuments, "documents"},
          {kLocationTemp, "temp"}};
}

std::vector<OfferedItem> OfferedItems(const ListOption& list) {
  if (list.Words) return list.Words();
  std::vector<OfferedItem> offered;
  const auto items = KeyOf(list.Id).Items;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Skipped items still count: if item 0 starts with ";", the next one keeps position 1, the
    // value the setting stores.
    if (!items[i].starts_with(';')) offered.push_back({static_cast<std::int32_t>(i), ItemWord(items[i])});
  }
  return offered;
}

std::string ListHelp(const ListOption& list) {
  const std::int32_t first_run = StrToInt(KeyOf(list.Id).Default);
  std::vector<std::string> words;
  for (const OfferedItem& item : OfferedItems(list)) words.push_back(item.Word + (item.Position == first_run ? " (default)" : ""));
  return std::string(list.Lead) + Listed(words);
}

std::string UnitLetters() {
  std::string letters;
  for (std::string_view unit : KeyOf(SettingId::IndexEveryUnit).Items) {
    // One letter is added per unit, so the length so far is the current unit's index. Items must
    // not be empty, as front() needs a character.
    letters += letters.size() == kUnitPercent ? '%' : Lower(unit.substr(0, 1)).front();
  }
  return letters;
}

std::string EveryHelp() {
  const auto units = KeyOf(SettingId::IndexEveryUnit).Items;
  std::string text = "Capture every N " + Lower(units[kUnitPercent]) + " (default)";
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (i == kUnitPercent) continue;
    // An item "Second" would read "s(econds)", which shows the letter to type.
    text += ", " + Lower(units[i].substr(0, 1)) + "(" + Lower(units[i].substr(1)) + "s)";
    // Positions count at 30 a second whatever the movie's own rate.
    if (i == kUnitFrame) text += " at 30 per second";
  }
  return text;
}

std::string EveryTypeName() {
  std::string name = "N[";
  // "N[" is two characters long, so the first letter gets no bar: letters "%sf" would give
  // "N[%|s|f]".
  for (const char letter : UnitLetters()) name += (name.size() > 2 ? "|" : "") + std::string(1, letter);
  return name + "]";
}

}  // namespace kesta
