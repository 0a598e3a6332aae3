/*
 * Holds the constant table that describes each setting once, with the lookups and the first-run
 * fill built on it. A row joins a setting's name and control to its form, list items, default,
 * fallback and range. Callers reach a row by SettingId, which is an index into the table, or by
 * name through a linear search. A compile-time check ties the enum order to the row order, so the
 * indexed lookup can trust the number.
 */
#include "core/SettingKeys.h"

#include <utility>

#include "core/PluggableItems.h"
#include "core/TextCompare.h"

namespace kesta {
namespace {

// A list setting is stored as a position in its array, so the order is part of the saved data: "0"
// means Percent and "3" means Frame. Inserting or moving an item would change what existing stores
// mean.
constexpr std::array<std::string_view, 5> kUnitItems = {"Percent", "Second", "Minute", "Frame", "Hour"};
// The items after the fourth are not offered; ";Custom" is the folder the command line names.
constexpr std::array<std::string_view, 6> kLocationItems = {
    "Subfolder where the source file is located", "Desktop", "My Documents", "System Temporary Folder", ";FTP",
    ";Custom"};
// The positions are not a ranking: Normal, the default, is 0, Best is 1 and Poor is 4.
constexpr std::array<std::string_view, 5> kQualityItems = {"Normal", "Best", "Medium", "Low", "Poor"};
constexpr std::array<std::string_view, 9> kPositionItems = {
    "BotomRight", "Bottom", "BottomLeft", "Left", "Right", "Center", "TopLeft", "Top", "TopRight"};
constexpr std::array<std::string_view, 3> kCounterItems = {"None", "Time", "Frame Number"};
// The first-run value "1" selects Box (Fastest), while the fallback "0" selects Lanczos.
constexpr std::array<std::string_view, 13> kResamplerItems = {
    "Lanczos", "Box (Fastest)", "Linear (Fast)", "Cosine", "Spline", "Cubic", "Mitchell",
    "Gaussian", "Blackman", "Hann", "Hamming", "Sinsh", "Hermite"};
constexpr std::array<std::string_view, 2> kThumbTypeItems = {"% of the Output Resolution",
                                                            "Horizontal Pixels (Width)"};

using F = ValueForm;
// The empty item list for rows whose form is not ListBox.
constexpr std::span<const std::string_view> kNoItems;

// Default and fallback may differ: RowsPerPage starts at 4, has the fallback 32 and an initial
// dialog value of 16. A range without a third number takes its minimum as the initial value, so
// IndexEveryCount gets 1. A new row goes at the end, with an enumerator and a pair in
// NamedInTableOrder at the same place.
constexpr std::array<SettingKey, 31> kKeys = {{
    {"Renderer", "cbRenderer", F::ListBox, kRendererItems, "1", "0", std::nullopt},
    {"IndexEveryCount", "edIndexEveryCount", F::Edit, kNoItems, "2", "5", IntRange{1, 100}},
    {"IndexEveryUnit", "cbIndexEveryUnit", F::ListBox, kUnitItems, "0", "0", std::nullopt},
    {"FrameWidth", "edWidth", F::Edit, kNoItems, "320", "320", IntRange{1, 5000, 320}},
    {"FrameHeight", "edHeight", F::Edit, kNoItems, "240", "240", IntRange{1, 5000, 240}},
    {"AvoidIndexingStartEnd", "cbAvoidStartEnd", F::CheckBox, kNoItems, "1", "0", std::nullopt},
    {"Avoidance", "edtAvoidance", F::Edit, kNoItems, "3", "3", IntRange{1, 100, 3}},
    {"IndexLocation", "cbIndexLocation", F::ListBox, kLocationItems, "1", "0", std::nullopt},
    {"OutputQuality", "cbOutputQuality", F::ListBox, kQualityItems, "0", "0", std::nullopt},
    {"FileType", "cbFileType", F::ListBox, kFileTypeItems, "0", "0", std::nullopt},
    {"Collage", "cbCollage", F::CheckBox, kNoItems, "0", "0", std::nullopt},
    {"RowsPerPage", "edtRowsPerPage", F::Edit, kNoItems, "4", "32", IntRange{1, 120, 16}},
    {"ActivateWatermark", "cbActivateWatermark", F::CheckBox, kNoItems, "0", "0", std::nullopt},
    {"CloseOnTray", "cbStayOnTray", F::CheckBox, kNoItems, "0", "0", std::nullopt},
    {"CheckForUpdates", "cbCheckForUpdates", F::CheckBox, kNoItems, "1", "1", std::nullopt},
    {"Watermark", "edtWatermark", F::Edit, kNoItems, "Made with Kesta", "", std::nullopt},
    {"WatermarkPosition", "cbWatermarkPosition", F::ListBox, kPositionItems, "1", "", std::nullopt},
    {"FrameCounterWatermark", "cbFrameCounterWatermark", F::ListBox, kCounterItems, "0", "0", std::nullopt},
    {"Resampler", "cbResampler", F::ListBox, kResamplerItems, "1", "0", std::nullopt},
    {"ThumbnailSizeType", "cbThumbnailSizeType", F::ListBox, kThumbTypeItems, "0", "0", std::nullopt},
    {"ThumbSize", "edtThumbSize", F::Edit, kNoItems, "50", "25", IntRange{1, 100, 25}},
    {"ThumbWidth", "edtThumbWidth", F::Edit, kNoItems, "120", "120", IntRange{1, 1000, 120}},
    {"PicturesPerRow", "edtPicturesPerRow", F::Edit, kNoItems, "4", "4", IntRange{1, 32, 4}},
    {"PageBackColor", "collageBackColor", F::Colour, kNoItems, "$FFFFFF", "4", std::nullopt},
    {"Description", "memDescr", F::Edit, kNoItems, "", "", std::nullopt},
    {"PickRandom", "cbRandom", F::CheckBox, kNoItems, "0", "0", std::nullopt},
    {"SkipBlankFrames", "cbSkipBlankFrames", F::CheckBox, kNoItems, "0", "0", std::nullopt},
    {"CollageHeader", "cbCollageHeader", F::CheckBox, kNoItems, "0", "0", std::nullopt},
    {"QuickLook", "chkQuickLook", F::CheckBox, kNoItems, "0", "0", std::nullopt},
    {"LeaveOutBlankFrames", "cbLeaveOutBlankFrames", F::CheckBox, kNoItems, "0", "0", std::nullopt},
    {"CollageTimes", "cbCollageTimes", F::CheckBox, kNoItems, "0", "0", std::nullopt},
}};

// Pairs each enumerator with the name its row must carry, so moving a row without its enumerator,
// or the reverse, makes a pair disagree. If the size of kNames is raised without a new pair, the
// spare element is Renderer with an empty name, which fails the comparison too.
constexpr bool NamedInTableOrder() {
  constexpr std::array<std::pair<SettingId, std::string_view>, 31> kNames = {{
      {SettingId::Renderer, "Renderer"}, {SettingId::IndexEveryCount, "IndexEveryCount"},
      {SettingId::IndexEveryUnit, "IndexEveryUnit"}, {SettingId::FrameWidth, "FrameWidth"},
      {SettingId::FrameHeight, "FrameHeight"}, {SettingId::AvoidIndexingStartEnd, "AvoidIndexingStartEnd"},
      {SettingId::Avoidance, "Avoidance"}, {SettingId::IndexLocation, "IndexLocation"},
      {SettingId::OutputQuality, "OutputQuality"}, {SettingId::FileType, "FileType"},
      {SettingId::Collage, "Collage"}, {SettingId::RowsPerPage, "RowsPerPage"},
      {SettingId::ActivateWatermark, "ActivateWatermark"}, {SettingId::CloseOnTray, "CloseOnTray"},
      {SettingId::CheckForUpdates, "CheckForUpdates"}, {SettingId::Watermark, "Watermark"},
      {SettingId::WatermarkPosition, "WatermarkPosition"}, {SettingId::FrameCounterWatermark, "FrameCounterWatermark"},
      {SettingId::Resampler, "Resampler"}, {SettingId::ThumbnailSizeType, "ThumbnailSizeType"},
      {SettingId::ThumbSize, "ThumbSize"}, {SettingId::ThumbWidth, "ThumbWidth"},
      {SettingId::PicturesPerRow, "PicturesPerRow"}, {SettingId::PageBackColor, "PageBackColor"},
      {SettingId::Description, "Description"}, {SettingId::PickRandom, "PickRandom"},
      {SettingId::SkipBlankFrames, "SkipBlankFrames"}, {SettingId::CollageHeader, "CollageHeader"},
      {SettingId::QuickLook, "QuickLook"}, {SettingId::LeaveOutBlankFrames, "LeaveOutBlankFrames"},
      {SettingId::CollageTimes, "CollageTimes"},
  }};
  for (const auto& [id, name] : kNames) {
    if (kKeys[static_cast<std::size_t>(id)].Key != name) return false;
  }
  return true;
}
static_assert(NamedInTableOrder(), "SettingId must follow the order of the key table");

}  // namespace

std::span<const SettingKey> SettingKeys() { return kKeys; }

// The index is not checked, so id must be one of the enumerators. SettingId::FrameWidth, for
// example, is row 3.
const SettingKey& KeyOf(SettingId id) { return kKeys[static_cast<std::size_t>(id)]; }

// Compares the Key column only, so the control name "cbRenderer" finds nothing. The pointer leads
// into the constant table: it stays valid for the whole run and must not be freed.
const SettingKey* FindSettingKey(std::string_view name) {
  for (const SettingKey& key : kKeys) {
    if (SameText(key.Key, name)) return &key;
  }
  return nullptr;
}

void StoreFirstRunSettings(TSettings& settings) {
  // Add keeps duplicates and ReadValue takes the first match, so without clearing, an old value
  // would hide the default added after it.
  settings.Clear();
  for (const SettingKey& key : kKeys) settings.Add(key.Key, key.Default, key.Fallback);
}

}  // namespace kesta
