#include "core/ContactSheet.h"

#include <array>

namespace kesta {
namespace {

using S = SettingId;
// Page width: 4 x (368 + 5 % gap) + half a picture of margin on each side = 1912 pixels.
constexpr std::array<std::pair<SettingId, std::string_view>, 12> kContactSheet = {{
    {S::Renderer, "0"},          // File Sequence
    {S::Collage, "1"},           // stacked in pages
    {S::PicturesPerRow, "4"},
    {S::RowsPerPage, "5"},
    {S::ThumbnailSizeType, "1"},  // Horizontal Pixels (Width)
    {S::ThumbWidth, "368"},
    {S::CollageHeader, "1"},
    {S::CollageTimes, "1"},
    {S::SkipBlankFrames, "1"},
    {S::IndexEveryCount, "5"},
    {S::IndexEveryUnit, "0"},  // Percent
    {S::FileType, "0"},        // JPEG
}};

}  // namespace

std::span<const std::pair<SettingId, std::string_view>> ContactSheetSettings() { return kContactSheet; }

}  // namespace kesta
