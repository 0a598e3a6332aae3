#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "cli/ArchiveOptions.h"

namespace kesta {

// The movie names of a list: one a line (a CR before the line end is dropped;
// blank lines and lines starting with '#' are skipped) or, NullSeparated, one
// per NUL-ended entry (only empty entries are skipped: a machine-made list has
// no comments, and a name may start with '#'). A relative name is taken from
// Folder, the list's own folder.
std::vector<std::string> ReadWorkList(std::istream& list, const std::filesystem::path& folder, bool null_separated);

// The files at positions p of Files with p % Share.Count == Share.Index, in order:
// the same list always splits the same way, and the shares 0..Count-1 together
// hold each position exactly once.
std::vector<std::string> ShareOf(const std::vector<std::string>& files, Share share);

// Appends the movies of the list named by Options.FilesFrom ("-" reads Input,
// relative names then start at the working folder) to Files, then keeps only
// this task's share of them. Throws UsageError when the list cannot be read.
void CompleteFileList(const ArchiveOptions& options, std::istream& input, std::vector<std::string>& files);

}  // namespace kesta
