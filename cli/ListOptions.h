#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/SettingKeys.h"

namespace kesta {

// An item the option offers: its position in the key's list (the stored value) and its word.
struct OfferedItem {
  std::int32_t Position = 0;
  std::string Word;
};

// An option that picks an item of a list-box setting by a word.
struct ListOption {
  std::string_view Option;
  SettingId Id;
  std::string_view TypeName;
  std::string_view Lead;  // help text before the list of words
  // The command line's own words and the items they pick; null: ItemWord of every offered item.
  std::vector<OfferedItem> (*Words)();
};

// The words of --output and --type, from the tables of output forms and image
// types, and those of --location.
std::vector<OfferedItem> OutputFormWords();
std::vector<OfferedItem> ImageTypeWords();
std::vector<OfferedItem> LocationWords();

inline constexpr std::array<ListOption, 7> kListOptions = {{
    {"--output", SettingId::Renderer, "FORM", "Output form: ", OutputFormWords},
    {"--type", SettingId::FileType, "TYPE", "Image type: ", ImageTypeWords},
    {"--quality", SettingId::OutputQuality, "QUALITY", "Image quality: ", nullptr},
    {"--location", SettingId::IndexLocation, "PLACE", "Where the output folder goes: ", LocationWords},
    {"--resampler", SettingId::Resampler, "NAME", "Resampling kernel: ", nullptr},
    {"--watermark-position", SettingId::WatermarkPosition, "NAME", "Where the watermark goes: ", nullptr},
    {"--counter", SettingId::FrameCounterWatermark, "KIND", "Frame counter: ", nullptr},
}};

// The first word of a list item in lower case: "box" for "Box (Fastest)". The
// misspelt first position "BotomRight" is offered as "bottomright".
std::string ItemWord(std::string_view item);

// The items the option offers, in list order: its Words, or every item not starting with ";".
std::vector<OfferedItem> OfferedItems(const ListOption& list);

// Lead + "a, b (default) or c", the default being the setting's first-run value.
std::string ListHelp(const ListOption& list);

// The letter of each "IndexEveryUnit" item that --every takes after its number:
// "%" for percent, otherwise the item's first letter.
std::string UnitLetters();
std::string EveryHelp();
std::string EveryTypeName();

}  // namespace kesta
