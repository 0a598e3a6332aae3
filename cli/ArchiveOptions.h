#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace CLI {
class App;
}

namespace kesta {

// One of N equal shares of the file list: the files at positions p with p % Count == Index.
struct Share {
  std::int32_t Index = 0;
  std::int32_t Count = 1;
};

// The options for indexing a large collection in many tasks: where the list of
// movies comes from, which share of it this task takes, whether finished movies
// are skipped, where the per-movie report lines go, and the catalogue page.
struct ArchiveOptions {
  std::string FilesFrom;             // a list of movies; "-" reads standard input
  bool NullSeparated = false;        // the list's names end with NUL instead of a line end
  std::string ListDigest;            // the BLAKE2b-256 the list must have (--list-digest); empty: any
  std::string ListRead;              // the BLAKE2b-256 of the list as it was read
  std::optional<Share> Shard;
  bool SkipExisting = false;
  bool Checksum = false;             // records carry, and skipping compares, the movie's digest
  std::filesystem::path Report;      // JSON Lines, appended to
  std::filesystem::path Catalogue;   // the page to write from the records under the FILE folders
  std::filesystem::path MergeReports;  // the folder of report lines to merge instead of indexing
};

// Adds the options to App; their values land in Options.
void DefineArchiveOptions(CLI::App& app, ArchiveOptions& options);

// "I/N" with 0 <= I < N; throws UsageError naming --shard otherwise.
Share ParseShare(std::string_view text);

}  // namespace kesta
