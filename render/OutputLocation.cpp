/*
 * Chooses, creates and reserves the folder a movie's output goes to. The free functions work out
 * the path from a location value; OutputFolderClaims then keeps the movies of one batch apart.
 */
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

void MakeLocationFolder(std::int32_t location, const fs::path& base_folder) {
  if (location != kLocationDesktop && location != kLocationDocuments && location != kLocationCustom) return;
  std::error_code error;
  if (fs::is_directory(base_folder, error)) return;
  fs::create_directories(base_folder, error);
  if (error) throw Error("Cannot create: " + base_folder.string() + ": " + error.message());
}

fs::path OutputFolderPath(const fs::path& base_folder, std::string_view folder_name) {
  return base_folder / ("Index of " + std::string(folder_name));
}

fs::path OutputFolderClaims::Claim(const fs::path& wanted) {
  // A path ending in a separator has no file name, so the number would land behind the separator;
  // it is taken off here and put back at the end.
  const bool trailing_separator = !wanted.has_filename();
  const fs::path bare = trailing_separator ? wanted.parent_path() : wanted;
  fs::path candidate = bare;
  for (int number = 2;; ++number) {
    std::error_code error;
    // Different spellings of one folder must give the same key, and the folder need not exist yet.
    fs::path key = fs::weakly_canonical(fs::absolute(candidate), error);
    if (error) key = fs::absolute(candidate).lexically_normal();
    std::lock_guard lock(mutex_);
    // The insert both tests and claims under the lock, so two threads cannot get the same folder.
    if (claimed_.insert(key).second) break;
    // Built from bare, not from the last candidate, so a third "clip" becomes "clip (3)", not
    // "clip (2) (3)".
    candidate = bare.parent_path() / (bare.filename().string() + " (" + std::to_string(number) + ")");
  }
  return trailing_separator ? candidate / "" : candidate;
}

}  // namespace kesta
