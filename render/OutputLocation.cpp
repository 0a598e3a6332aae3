#include "render/OutputLocation.h"

#include <string>
#include <system_error>

#include "core/Error.h"
#include "core/Platform.h"
#include "render/RendererBase.h"

namespace kesta {
namespace fs = std::filesystem;

fs::path BaseFolderFor(std::int32_t location, const fs::path& movie, const fs::path& custom_folder) {
  switch (location) {
    case kLocationSourceFolder:
      return movie.parent_path();
    case kLocationDesktop:
      return DesktopFolder();
    case kLocationDocuments:
      return DocumentsFolder();
    case kLocationTemp:
      return TempFolder();
    case kLocationCustom:
      if (custom_folder.empty()) throw Error("No custom output folder given for export location 5");
      return custom_folder;
    default:
      throw Error("Unknown export location: " + std::to_string(location));
  }
}

fs::path MakeOutputFolder(const fs::path& base_folder, std::string_view folder_name) {
  const fs::path folder = base_folder / ("Index of " + std::string(folder_name));
  std::error_code error;
  if (fs::is_directory(folder, error)) return folder;
  if (!fs::create_directory(folder, error) && !fs::is_directory(folder, error)) {
    throw Error("Cannot create: " + folder.string());
  }
  return folder;
}

}  // namespace kesta
