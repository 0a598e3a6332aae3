/*
 * Judges a file by its name's extension alone, without opening it; "A.MP4" is looked up as ".mp4".
 */
#include "media/SupportedFiles.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace kesta {

bool HasSupportedExtension(const std::filesystem::path& file_name) {
  std::string extension = file_name.filename().extension().string();
  // Needed because a search for an empty string succeeds at position 0.
  if (extension.empty()) return false;
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return SupportedExtensions.find(extension) != std::string_view::npos;
}

}  // namespace kesta
