/*
 * Turns folders of results into one HTML page of finished and failed movies. WriteCatalogue
 * resolves the folders, has ReadCatalogueEntries walk them for result records, then holds the
 * report lines against those entries, so the entries must be complete before the failures are
 * read. One list of problems passes through both readers: whatever cannot be used is added to it
 * and left out of the page, and at the end the list decides between exit status 0 and 1.
 */
#include "cli/Catalogue.h"

#include <iterator>
#include <ostream>
#include <set>
#include <system_error>

#include "cli/Batch.h"
#include "cli/CataloguePage.h"
#include "cli/JsonPath.h"
#include "cli/ReportMerge.h"
#include "cli/ResultRecord.h"
#include "core/AtomicFileWriter.h"
#include "core/Error.h"

namespace kesta {
namespace fs = std::filesystem;
namespace {

// The entry of the record in Folder, or a problem when it cannot be used.
std::optional<CatalogueEntry> EntryOf(const fs::path& folder, std::vector<std::string>& problems) {
  const fs::path path = folder / kRecordName;
  const std::optional<nlohmann::ordered_json> record = ReadResultRecord(path);
  if (!record) {
    problems.push_back(path.string() + ": not a complete result record, left out");
    return std::nullopt;
  }
  const nlohmann::ordered_json& movie = (*record)["movie"];
  const nlohmann::ordered_json facts = record->value("facts", nlohmann::ordered_json::object());
  CatalogueEntry entry;
  entry.Movie = GetPath(movie, "path");
  entry.Size = movie.value("size", std::uintmax_t{0});
  // A fact the record lacks becomes zero or empty text. The page's script then leaves out the size
  // and the codec, and shows a missing duration as 0:00:00.
  entry.Duration = facts.value("duration", 0.0);
  entry.Width = facts.value("width", 0);
  entry.Height = facts.value("height", 0);
  entry.Codec = facts.value("codec", "");
  // The warning may be absent or null; only a string is taken, because get<std::string> throws on
  // another type.
  if (const auto warning = record->find("warning"); warning != record->end() && warning->is_string()) {
    entry.Warning = warning->get<std::string>();
  }
  // A relative result is taken from the record's own folder, so a result folder moved as a whole
  // still works: in /v/film, "index.html" gives /v/film/index.html.
  const fs::path result = (folder / GetPath(*record, "result")).lexically_normal();
  std::error_code error;
  if (!fs::exists(result, error)) {
    problems.push_back(path.string() + ": its result " + result.string() + " is gone, left out");
    return std::nullopt;
  }
  // A page opens in the browser; a gallery description or a folder of files is shown as the folder.
  entry.Link = result.extension() == ".html" ? result : folder / "";
  // A poster that is not named or no longer there leaves the entry without a picture and is not a
  // problem.
  if (const fs::path poster = GetPath(*record, "poster"); !poster.empty()) {
    const fs::path picture = folder / poster;
    if (fs::is_regular_file(picture, error)) entry.Poster = picture;
  }
  return entry;
}

// Adds the records of Folder and below; a result folder's subfolders belong to its result.
void Collect(const fs::path& folder, std::vector<CatalogueEntry>& entries, std::vector<std::string>& problems) {
  std::error_code error;
  if (fs::exists(folder / kRecordName, error)) {
    if (std::optional<CatalogueEntry> entry = EntryOf(folder, problems)) entries.push_back(std::move(*entry));
    // Stops even when the record could not be used, so the folder is named once and nothing below
    // it is searched.
    return;
  }
  // increment sets or clears error anew, so a failed type query on one entry does not end the
  // walk. With skip_permission_denied a folder that may not be opened counts as empty.
  for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end; !error && it != end;
       it.increment(error)) {
    // Links to folders are not followed: they could lead round in a circle.
    if (it->is_directory(error) && !it->is_symlink(error)) Collect(it->path(), entries, problems);
  }
  if (error) problems.push_back(folder.string() + ": " + error.message());
}

// The movies whose last attempt in the reports directly in Roots failed and that have no result.
std::vector<CatalogueFailure> ReadFailures(const std::vector<fs::path>& roots, const std::vector<CatalogueEntry>& entries,
                                           std::vector<std::string>& problems) {
  std::vector<nlohmann::ordered_json> lines;
  // All roots go into one list, so LastAttempts sees the lines of a movie tried under several
  // roots together.
  for (const fs::path& root : roots) {
    std::vector<nlohmann::ordered_json> read = ReadReportFolder(root, problems);
    lines.insert(lines.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
  }
  std::set<std::string> done;
  for (const CatalogueEntry& entry : entries) done.insert(entry.Movie.native());
  std::vector<CatalogueFailure> failures;
  for (const auto& [movie, line] : LastAttempts(lines)) {
    if (line["error"].is_string() && !done.contains(movie)) {
      failures.push_back({GetPath(line, line.contains("movie") ? "movie" : "file"), line["error"].get<std::string>()});
    }
  }
  return failures;
}

}  // namespace

std::vector<CatalogueEntry> ReadCatalogueEntries(const std::vector<fs::path>& folders, std::vector<std::string>& problems) {
  std::vector<CatalogueEntry> entries;
  for (const fs::path& folder : folders) Collect(folder, entries, problems);
  return entries;
}

int WriteCatalogue(const fs::path& page, const std::vector<std::string>& folders, std::ostream& out, std::ostream& err) {
  std::vector<fs::path> roots;
  for (const std::string& folder : folders) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
      err << "kesta-cli: " << folder << ": not a folder\n";
      return kExitUsage;
    }
    // Symbolic links resolved once here, so the page's relative links are right.
    roots.push_back(fs::weakly_canonical(fs::absolute(folder)));
  }
  // The page need not exist yet: weakly_canonical resolves the part of the path that does and
  // appends the rest.
  const fs::path page_path = fs::weakly_canonical(fs::absolute(page));
  std::vector<std::string> problems;
  const std::vector<CatalogueEntry> entries = ReadCatalogueEntries(roots, problems);
  const std::vector<CatalogueFailure> failures = ReadFailures(roots, entries, problems);
  try {
    AtomicFileWriter writer(page_path);
    writer.Stream() << CataloguePage(entries, failures, page_path.parent_path());
    writer.Commit();
  } catch (const Error& error) {
    err << "kesta-cli: " << CannotWriteText(page_path, error.what()) << '\n';
    return kExitUsage;
  }
  // Reached only once the page is written; when writing fails, Err names the page alone.
  for (const std::string& problem : problems) err << "kesta-cli: " << problem << '\n';
  out << page_path.string() << ": " << entries.size() << (entries.size() == 1 ? " movie" : " movies");
  if (!failures.empty()) out << ", " << failures.size() << " failed";
  out << '\n';
  return problems.empty() ? kExitIndexed : kExitFailed;
}

}  // namespace kesta
