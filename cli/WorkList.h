#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "cli/ArchiveOptions.h"

namespace kesta {

class Blake2bDigest;

// The movie names of a list: one a line (a CR before the line end is dropped;
// blank lines and lines starting with '#' are skipped) or, NullSeparated, one
// per NUL-ended entry (only empty entries are skipped: a machine-made list has
// no comments, and a name may start with '#'). A relative name is taken from
// Folder, the list's own folder. Memory stays bounded by the names read: an
// entry longer than a path can be (4095 bytes), a NUL in a line or a long run
// of empty entries throws UsageError naming the line or entry.
// Digest (may be null) is fed the list's bytes as they are read.
std::vector<std::string> ReadWorkList(std::istream& list, const std::filesystem::path& folder, bool null_separated,
                                      Blake2bDigest* digest = nullptr);

// The files at positions p of Files with p % Share.Count == Share.Index, in order:
// the same list always splits the same way, and the shares 0..Count-1 together
// hold each position exactly once.
std::vector<std::string> ShareOf(const std::vector<std::string>& files, Share share);

// Appends the movies of the list named by Options.FilesFrom ("-" reads Input,
// relative names then start at the working folder) to Files, sets
// Options.ListRead to the list's digest, then keeps only this task's share of
// them. Throws UsageError when the list cannot be read.
void CompleteFileList(ArchiveOptions& options, std::istream& input, std::vector<std::string>& files);

}  // namespace kesta
