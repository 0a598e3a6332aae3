#pragma once

#include <span>
#include <string_view>
#include <utility>

#include "core/SettingKeys.h"

namespace kesta {

// The stored texts that make a contact sheet, the overview people expect of a
// movie: collage pages about 1920 pixels wide, 4 pictures per row and 5 rows,
// each picture 368 pixels wide with its capture time under it, the movie's
// facts above, a capture every 5 percent (one page) and blank frames skipped.
// The frames keep the movie's own size (kesta-cli's default, the dialog's
// "Default" template). Both fronts read this one table: the dialog's
// "Contact Sheet" button and kesta-cli's --sheet.
std::span<const std::pair<SettingId, std::string_view>> ContactSheetSettings();

// One line of what the contact sheet is, for the help and the button's tooltip.
inline constexpr std::string_view kContactSheetSummary =
    "Contact sheet: pages about 1920 pixels wide, 4 pictures per row with the time under each, "
    "the movie's facts on top, a picture every 5 percent, blank frames skipped";

}  // namespace kesta
