#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace kesta {

// One movie of the catalogue, as its result record describes it.
struct CatalogueEntry {
  std::filesystem::path Movie;  // the movie's path when it was indexed
  double Duration = 0;          // seconds
  std::int32_t Width = 0;       // shown size
  std::int32_t Height = 0;
  std::string Codec;
  std::uintmax_t Size = 0;      // bytes
  std::filesystem::path Link;   // the result's page, or its folder
  std::optional<std::filesystem::path> Poster;
  std::string Warning;          // what was wrong with a movie read only in part
};

// A movie whose last attempt (cli/ReportMerge.h) failed and that has no result.
struct CatalogueFailure {
  std::filesystem::path Movie;
  std::string Error;
};

// The entries of every result record under the folders (each searched
// downwards; a result folder's own subfolders are not), in no particular
// order. A record that cannot be read or whose result is gone is left out and
// named in Problems.
std::vector<CatalogueEntry> ReadCatalogueEntries(const std::vector<std::filesystem::path>& folders,
                                                 std::vector<std::string>& problems);

// Reads the records under Folders, and the report lines (*.jsonl) directly in
// them for the movies that failed, and writes the catalogue page to Page.
// Returns the exit status: 0 written, 1 written with records or lines left
// out (named on Err), 2 a folder that does not exist or a page that cannot be written.
int WriteCatalogue(const std::filesystem::path& page, const std::vector<std::string>& folders, std::ostream& out,
                   std::ostream& err);

}  // namespace kesta
