#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/SettingKeys.h"

namespace kesta {

// An option that picks an item of a list-box setting by a word.
struct ListOption {
  std::string_view Option;
  SettingId Id;
  std::string_view TypeName;
  std::string_view Lead;                    // help text before the list of words
  std::span<const std::string_view> Words;  // the command line's own word per offered item; empty: ItemWord
};

inline constexpr std::array<std::string_view, 4> kOutputWords = {"files", "html", "gallery", "webvtt"};
inline constexpr std::array<std::string_view, 3> kTypeWords = {"jpg", "png", "gif"};
inline constexpr std::array<std::string_view, 4> kLocationWords = {"source", "desktop", "documents", "temp"};

inline constexpr std::array<ListOption, 7> kListOptions = {{
    {"--output", SettingId::Renderer, "FORM", "Output form: ", kOutputWords},
    {"--type", SettingId::FileType, "TYPE", "Image type: ", kTypeWords},
    {"--quality", SettingId::OutputQuality, "QUALITY", "Image quality: ", {}},
    {"--location", SettingId::IndexLocation, "PLACE", "Where the output folder goes: ", kLocationWords},
    {"--resampler", SettingId::Resampler, "NAME", "Resampling kernel: ", {}},
    {"--watermark-position", SettingId::WatermarkPosition, "NAME", "Where the watermark goes: ", {}},
    {"--counter", SettingId::FrameCounterWatermark, "KIND", "Frame counter: ", {}},
}};

// The first word of a list item in lower case: "box" for "Box (Fastest)". The
// misspelt first position "BotomRight" is offered as "bottomright".
std::string ItemWord(std::string_view item);

// An item the option offers: its position in the key's list (the stored value) and its word.
struct OfferedItem {
  std::int32_t Position = 0;
  std::string Word;
};

// The items the option offers (those not starting with ";"), in list order.
std::vector<OfferedItem> OfferedItems(const ListOption& list);

// Lead + "a, b (default) or c", the default being the setting's first-run value.
std::string ListHelp(const ListOption& list);

// The letter of each "IndexEveryUnit" item that --every takes after its number:
// "%" for percent, otherwise the item's first letter.
std::string UnitLetters();
std::string EveryHelp();
std::string EveryTypeName();

}  // namespace kesta
