/*
 * Reduces the report lines of a folder to one line per movie and sums up how the batch went.
 * MergeReports reads the lines with ReadReportFolder, lets LastAttempts pick one for each movie,
 * and then compares the result with the list. MovieKeyOf ties the steps together, as its key both
 * groups the lines and is what listed movies are looked up by. The chosen JSON lines go to one
 * stream and all messages to the other, so the merged output stays parseable.
 */
#include "cli/ReportMerge.h"

#include <algorithm>
#include <fstream>
#include <ostream>
#include <system_error>

#include "cli/Batch.h"
#include "cli/JsonPath.h"
#include "render/OutputLocation.h"

namespace kesta {
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

std::string MovieKeyOf(const Json& line) {
  return GetPath(line, line.contains("movie") ? "movie" : "file").native();
}

std::vector<Json> ReadReportFolder(const fs::path& folder, std::vector<std::string>& problems) {
  std::vector<fs::path> files;
  std::error_code error;
  // With the error code, a folder that cannot be walked yields no files instead of an exception.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->path().extension() == ".jsonl" && it->is_regular_file(error)) files.push_back(it->path());
  }
  // Directory order is unspecified; sorting makes the read order, which settles full ties in
  // LastAttempts, repeatable.
  std::sort(files.begin(), files.end());
  std::vector<Json> lines;
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::size_t number = 0;
    for (std::string text; std::getline(in, text);) {
      ++number;
      // Without exceptions a broken or blank line parses to a discarded value, which is not an
      // object, so the key is looked up on objects only.
      Json line = Json::parse(text, nullptr, false);
      if (!line.is_object() || MovieKeyOf(line).empty()) {
        // A task killed in its write leaves a line cut short; the movie's other lines still count.
        problems.push_back(file.string() + ": line " + std::to_string(number) + " is not a report line, left out");
        continue;
      }
      lines.push_back(std::move(line));
    }
  }
  return lines;
}

std::map<std::string, Json> LastAttempts(const std::vector<Json>& lines) {
  std::map<std::string, Json> last;
  // Times compare as text, which works because they are UTC in one fixed-width form; a line
  // without a time sorts before those that have one. At equal times attempt 2 beats attempt 1, and
  // if the attempts match too, the line read later wins.
  const auto later_or_same = [](const Json& line, const Json& than) {
    const std::string time = line.value("time", ""), than_time = than.value("time", "");
    if (time != than_time) return time > than_time;
    return line.value("attempt", 0) >= than.value("attempt", 0);
  };
  for (const Json& line : lines) {
    auto [it, inserted] = last.try_emplace(MovieKeyOf(line), line);
    if (!inserted && later_or_same(line, it->second)) it->second = line;
  }
  return last;
}

int MergeReports(const fs::path& folder, const std::vector<std::string>& listed, std::ostream& out,
                 std::ostream& err) {
  std::error_code error;
  if (!fs::is_directory(folder, error)) {
    err << "kesta-cli: --merge-reports: " << folder.string() << " is not a folder\n";
    return kExitUsage;
  }
  std::vector<std::string> problems;
  const std::map<std::string, Json> last = LastAttempts(ReadReportFolder(folder, problems));
  for (const std::string& problem : problems) err << "kesta-cli: " << problem << '\n';
  std::size_t done = 0, warned = 0, failed = 0, interrupted = 0, never = 0;
  for (const auto& [key, line] : last) {
    out << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
    const std::string name = GetPath(line, "file").string();
    if (line["error"].is_null()) {
      ++done;
      // A movie with a warning is counted as done as well, so it does not change the exit code.
      warned += line["warning"].is_string() ? 1 : 0;
    } else if (line["error"] == "Interrupted") {
      ++interrupted;
      err << "kesta-cli: interrupted: " << ReadableText(name) << '\n';
    } else {
      ++failed;
      err << "kesta-cli: failed: " << ReadableText(name) << ": " << line["error"].get<std::string>() << '\n';
    }
  }
  for (const std::string& movie : listed) {
    // The lookup needs the listed movie's identity, since the reports are keyed by that and not by
    // the path as listed.
    if (last.contains(MovieIdentity(movie).native())) continue;
    ++never;
    err << "kesta-cli: never tried: " << ReadableText(movie) << '\n';
  }
  // With 3 done, 1 failed and 2 never tried, the map holds 4 movies, the total reads 6, and the
  // result is kExitFailed.
  err << "kesta-cli: " << last.size() + never << " movies: " << done << " done (" << warned << " with a warning), "
      << failed << " failed, " << interrupted << " interrupted, " << never << " never tried\n";
  return failed + interrupted + never == 0 ? kExitIndexed : kExitFailed;
}

}  // namespace kesta
