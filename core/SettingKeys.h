#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/Settings.h"

namespace kesta {

// How a control turns into a stored text.
enum class ValueForm {
  CheckBox,  // "1" or "0"
  ListBox,   // position of the chosen item, "-1" when none
  Edit,      // the typed text, unchanged
  Colour,    // "$" + upper-case hexadecimal, at least 6 digits, 0x00BBGGRR
};

// The input limits of a numeric edit field, which the dialog and the command
// line both hold it to.
struct IntRange {
  std::int32_t Min;
  std::int32_t Max;
  // The value the dialog puts back for a refused text until it first shows
  // and takes the fields' own values.
  std::int32_t Initial = Min;
};

// One setting: everything the store, the settings dialog, the command line
// and the tests need to know about it.
struct SettingKey {
  std::string_view Key;
  std::string_view Control;
  ValueForm Form;
  std::span<const std::string_view> Items;  // list boxes only
  std::string_view Default;                 // what the control shows on a first run
  std::string_view Fallback;
  std::optional<IntRange> Range;            // numeric edit fields only
};

// The 31 settings, in the order the producer adds them to the store; keys
// added later stand at the end, off by default, so older stores read as before.
std::span<const SettingKey> SettingKeys();

// Each setting by name, numbered in table order: SettingKeys()[Id] is its row.
enum class SettingId : std::size_t {
  Renderer, IndexEveryCount, IndexEveryUnit, FrameWidth, FrameHeight, AvoidIndexingStartEnd, Avoidance,
  IndexLocation, OutputQuality, FileType, Collage, RowsPerPage, ActivateWatermark, CloseOnTray, CheckForUpdates,
  Watermark, WatermarkPosition, FrameCounterWatermark, Resampler, ThumbnailSizeType, ThumbSize, ThumbWidth,
  PicturesPerRow, PageBackColor, Description, PickRandom, SkipBlankFrames, CollageHeader,
  QuickLook, LeaveOutBlankFrames, CollageTimes,
};

// The table row of a setting.
const SettingKey& KeyOf(SettingId id);

// The key named Name (case-insensitive), or null.
const SettingKey* FindSettingKey(std::string_view name);

// Clears the store and adds every key with its first-run default.
void StoreFirstRunSettings(TSettings& settings);

}  // namespace kesta
