#include "render/StagingFolder.h"

#include <string>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#define KESTA_GETPID _getpid
#else
#include <unistd.h>
#define KESTA_GETPID getpid
#endif

#include "core/Error.h"

namespace kesta {
namespace fs = std::filesystem;
namespace {

// Final without a trailing separator, so its file name is the folder's name.
fs::path Bare(const fs::path& folder) { return folder.has_filename() ? folder : folder.parent_path(); }

fs::path Sibling(const fs::path& final_folder, std::string_view prefix, std::string_view suffix) {
  const fs::path bare = Bare(final_folder);
  return bare.parent_path() / (std::string(prefix) + bare.filename().string() + std::string(suffix));
}

std::string ProcessTag() { return std::to_string(KESTA_GETPID()); }

void Rename(const fs::path& from, const fs::path& to, const fs::path& named) {
  std::error_code error;
  fs::rename(from, to, error);
  if (error) throw Error("Cannot move the output to " + named.string() + ": " + error.message());
}

}  // namespace

fs::path StagingFolderFor(const fs::path& final_folder) {
  return Sibling(final_folder, ".", ".partial-" + ProcessTag());
}

void ReplaceWithStaging(const fs::path& staging, const fs::path& final_folder) {
  const fs::path final_bare = Bare(final_folder);
  std::error_code error;
  const fs::file_status status = fs::symlink_status(final_bare, error);
  if (!fs::exists(status)) {
    Rename(staging, final_bare, final_bare);
    return;
  }
  // Only an earlier result folder is replaced; a file of that name is the user's.
  if (!fs::is_directory(status)) {
    throw Error("Cannot move the output to " + final_bare.string() + ": " +
                std::make_error_code(std::errc::file_exists).message());
  }
  const fs::path earlier = Sibling(final_folder, ".", ".old-" + ProcessTag());
  fs::remove_all(earlier, error);
  Rename(final_bare, earlier, final_bare);
  try {
    Rename(staging, final_bare, final_bare);
  } catch (...) {
    fs::rename(earlier, final_bare, error);  // the earlier result goes back; nothing more can be done if not
    throw;
  }
  // The new result is in place; an earlier one that will not go entirely only leaves a hidden folder.
  fs::remove_all(earlier, error);
}

fs::path SetStagingAside(const fs::path& staging, const fs::path& final_folder, std::string_view why) {
  std::error_code error;
  if (fs::is_empty(staging, error) || error) {
    fs::remove(staging, error);
    return {};
  }
  const fs::path aside = Sibling(final_folder, "", " (" + std::string(why) + ")");
  fs::remove_all(aside, error);
  Rename(staging, aside, aside);
  return aside;
}

}  // namespace kesta
