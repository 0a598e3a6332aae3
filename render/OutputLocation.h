#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace kesta {

// The folder an "IndexLocation" value names: 0 the movie's folder, 1 the desktop,
// 2 the documents folder, 3 the temporary folder, 5 the custom folder. Any other
// value throws "Unknown export location: <value>"; 5 without a custom folder throws too.
std::filesystem::path BaseFolderFor(std::int32_t location, const std::filesystem::path& movie,
                                    const std::filesystem::path& custom_folder);

// BaseFolder/"Index of <folder_name>", created if missing (one level: the base
// folder must exist). Throws "Cannot create: <folder>" when that fails.
std::filesystem::path MakeOutputFolder(const std::filesystem::path& base_folder, std::string_view folder_name);

}  // namespace kesta
