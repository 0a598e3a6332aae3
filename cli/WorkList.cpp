/*
 * Builds the list of movies to work on. CompleteFileList reads the list file or standard input
 * through ReadWorkList, appends the names to those already in the list, and then lets ShareOf pick
 * one task's part. Sharing comes last, so positions count over the combined list and tasks agree
 * only if they are given the same names in the same order.
 */
#include "cli/WorkList.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <istream>
#include <system_error>

#include "cli/UsageError.h"

namespace kesta {
namespace fs = std::filesystem;

std::vector<std::string> ReadWorkList(std::istream& list, const fs::path& folder, bool null_separated) {
  std::vector<std::string> files;
  std::string entry;
  while (std::getline(list, entry, null_separated ? '\0' : '\n')) {
    if (!null_separated) {
      if (entry.ends_with('\r')) entry.pop_back();
      if (entry.starts_with('#')) continue;
    }
    if (entry.empty()) continue;
    const fs::path path(entry);
    // With folder "lists", the entry "../a.mkv" becomes "a.mkv". Absolute names, and names read
    // without a folder, stay exactly as written.
    files.push_back(path.is_absolute() || folder.empty() ? entry : (folder / path).lexically_normal().string());
  }
  return files;
}

std::vector<std::string> ShareOf(const std::vector<std::string>& files, Share share) {
  std::vector<std::string> taken;
  // With Index 1 and Count 3, five files give positions 1 and 4. Count must be at least 1, or p
  // would never advance.
  for (std::size_t p = static_cast<std::size_t>(share.Index); p < files.size(); p += static_cast<std::size_t>(share.Count)) {
    taken.push_back(files[p]);
  }
  return taken;
}

void CompleteFileList(const ArchiveOptions& options, std::istream& input, std::vector<std::string>& files) {
  if (!options.FilesFrom.empty()) {
    std::vector<std::string> listed;
    if (options.FilesFrom == "-") {
      listed = ReadWorkList(input, {}, options.NullSeparated);
      // The test is bad() and not fail(), because getline also sets the fail bit at the ordinary
      // end of input.
      if (input.bad()) throw UsageError("--files-from: cannot read standard input");
    } else {
      std::error_code error;
      // On some systems a folder can be opened like a file and fails only when read, so it is
      // ruled out first.
      if (fs::is_directory(options.FilesFrom, error)) {
        throw UsageError("--files-from: '" + options.FilesFrom + "' is a folder, not a list");
      }
      std::ifstream list(options.FilesFrom, std::ios::binary);
      if (!list) {
        throw UsageError("--files-from: cannot read '" + options.FilesFrom + "': " + std::strerror(errno));
      }
      listed = ReadWorkList(list, fs::path(options.FilesFrom).parent_path(), options.NullSeparated);
      if (list.bad()) throw UsageError("--files-from: cannot read '" + options.FilesFrom + "'");
    }
    files.insert(files.end(), listed.begin(), listed.end());
  }
  if (options.Shard) files = ShareOf(files, *options.Shard);
}

}  // namespace kesta
