#pragma once

#include <filesystem>
#include <string_view>

namespace kesta {

// The file patterns the program offers and accepts for indexing (the Open
// dialog's filter, the drop target's test): the classic containers, then
// those of today's movies.
inline constexpr std::string_view SupportedExtensions =
    "*.avi;*.mov;*.dv;*.mpg;*.mpeg;*.mp4;*.mpeg4;*.wmv;*.mkv;*.webm;*.m4v;*.ts;*.m2ts;*.mts;*.ogv;*.flv;*.3gp;*.vob";

// True when the name's extension (from the last dot of the file name, dot
// included, lower-cased) occurs anywhere in SupportedExtensions, so partial
// extensions such as ".mp" pass too; a name without an extension does not, and
// neither does a name that is only an extension (".mp4" has no name part). The
// drop target and the Open dialog use this one rule.
bool HasSupportedExtension(const std::filesystem::path& file_name);

}  // namespace kesta
