/*
 * Turns a list of movie names into file arguments. CompleteFileList opens the named list or takes
 * the input stream, and ReadWorkList splits it into names while the digest is fed the same bytes.
 * The names are appended to those already given, and only then does ShareOf cut the whole down to
 * one share. A list that is refused throws before the file names or the stored digest change.
 */
#include "cli/WorkList.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <istream>
#include <system_error>

#include "cli/Digest.h"
#include "cli/UsageError.h"

namespace kesta {
namespace fs = std::filesystem;

namespace {

// A path holds at most this many bytes, its terminating NUL included.
constexpr std::size_t kLongestPath = 4096;

std::string EntryName(bool null_separated, std::size_t number) {
  return (null_separated ? "entry " : "line ") + std::to_string(number);
}

}  // namespace

std::vector<std::string> ReadWorkList(std::istream& list, const fs::path& folder, bool null_separated,
                                      Blake2bDigest* digest) {
  std::vector<std::string> files;
  const char end_of_entry = null_separated ? '\0' : '\n';
  std::streambuf& bytes = *list.rdbuf();
  std::string entry;
  std::size_t number = 0;
  std::size_t empty_run = 0;  // NULs in a row: a stream of them is no list
  for (bool more = true; more;) {
    entry.clear();
    ++number;
    for (int c = bytes.sbumpc();; c = bytes.sbumpc()) {
      if (c == std::char_traits<char>::eof()) {
        more = false;
        break;
      }
      // Tested before the NUL check below, so a NUL ends an entry in a NUL-separated list and is
      // an error only in a list of lines.
      if (static_cast<char>(c) == end_of_entry) break;
      if (c == '\0') {
        throw UsageError("--files-from: " + EntryName(false, number) +
                         " holds a NUL character: a list of find -print0 needs --null");
      }
      entry.push_back(static_cast<char>(c));
      // Checked at each byte, so input without separators cannot grow the entry further: 4095
      // bytes pass, the 4096th throws.
      if (entry.size() >= kLongestPath) {
        throw UsageError("--files-from: " + EntryName(null_separated, number) + " is longer than a path can be (" +
                         std::to_string(kLongestPath - 1) + " bytes)");
      }
    }
    // Must come before the CR is dropped and comments are skipped, as the digest covers the raw
    // bytes. The separator is added only when one was read, so a last line with and without its
    // line end digest differently.
    if (digest != nullptr) {
      digest->Update(entry);
      if (more) digest->Update(std::string_view(&end_of_entry, 1));
    }
    // A list that ends with a separator leaves one empty round at the end, which is no entry. A
    // last name without a separator is still kept.
    if (!more && entry.empty()) break;
    if (!null_separated) {
      if (entry.ends_with('\r')) entry.pop_back();
      if (entry.starts_with('#')) continue;
    }
    if (entry.empty()) {
      if (null_separated && ++empty_run >= kLongestPath) {
        throw UsageError("--files-from: " + std::to_string(kLongestPath) + " empty entries in a row up to " +
                         EntryName(true, number) + ": not a list of names");
      }
      continue;
    }
    empty_run = 0;
    const fs::path path(entry);
    // The join works on the text alone and looks up nothing on disk: "../a.mkv" from a list in
    // "lists" becomes "a.mkv". Absolute names stay exactly as written.
    files.push_back(path.is_absolute() || folder.empty() ? entry : (folder / path).lexically_normal().string());
  }
  return files;
}

std::vector<std::string> ShareOf(const std::vector<std::string>& files, Share share) {
  std::vector<std::string> taken;
  // Index 1 of Count 3 takes positions 1 and 4 of 7 files. Count must be at least 1, or the loop
  // would not advance.
  for (std::size_t p = static_cast<std::size_t>(share.Index); p < files.size(); p += static_cast<std::size_t>(share.Count)) {
    taken.push_back(files[p]);
  }
  return taken;
}

void CompleteFileList(ArchiveOptions& options, std::istream& input, std::vector<std::string>& files) {
  if (!options.FilesFrom.empty()) {
    std::vector<std::string> listed;
    Blake2bDigest digest;
    if (options.FilesFrom == "-") {
      listed = ReadWorkList(input, {}, options.NullSeparated, &digest);
      if (input.bad()) throw UsageError("--files-from: cannot read standard input");
    } else {
      std::error_code error;
      // Asked first because some systems let a folder be opened like a file. A missing path raises
      // no error here and is reported by the open below.
      if (fs::is_directory(options.FilesFrom, error)) {
        throw UsageError("--files-from: '" + options.FilesFrom + "' is a folder, not a list");
      }
      std::ifstream list(options.FilesFrom, std::ios::binary);
      if (!list) {
        throw UsageError("--files-from: cannot read '" + options.FilesFrom + "': " + std::strerror(errno));
      }
      listed = ReadWorkList(list, fs::path(options.FilesFrom).parent_path(), options.NullSeparated, &digest);
      if (list.bad()) throw UsageError("--files-from: cannot read '" + options.FilesFrom + "'");
    }
    files.insert(files.end(), listed.begin(), listed.end());
    options.ListRead = digest.Hex();
  }
  if (options.Shard) files = ShareOf(files, *options.Shard);
}

}  // namespace kesta
