#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kesta {

// The lines, each followed by CR LF, as one text.
std::string JoinLinesCrLf(const std::vector<std::string>& lines);

// Replaces the file's content as a whole: a failure never leaves a truncated
// file under the final name. Throws CannotWrite with the path and the reason.
void ReplaceFileContent(const std::filesystem::path& path, std::string_view bytes);

}  // namespace kesta
