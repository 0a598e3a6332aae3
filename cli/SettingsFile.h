#pragma once

#include <filesystem>

#include "cli/SettingTexts.h"

namespace kesta {

// Reads KEY=VALUE lines into Texts. Blank lines and lines starting with '#'
// are skipped; blanks around the key and the value are ignored. A missing file, a line without '=',
// an unknown key or a value outside a field's limits throws UsageError naming
// the file and the line number.
void ReadSettingsFile(const std::filesystem::path& file, SettingTexts& texts);

}  // namespace kesta
