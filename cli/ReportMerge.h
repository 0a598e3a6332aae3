#pragma once

#include <filesystem>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace kesta {

// What the report lines of many tasks and attempts say about each movie.
// A line names its movie by "movie" (its identity, cli/JsonPath.h encoding;
// lines of older versions by "file"), says when it was written ("time", UTC,
// ISO 8601 to the millisecond) and which attempt of the movie it was
// ("attempt", counted over the reports in one folder).

// The key a line names its movie by: the movie's path bytes.
std::string MovieKeyOf(const nlohmann::ordered_json& line);

// Every line of the *.jsonl files in Folder, by file name order and line
// order; a line that is not a JSON object is named in Problems and left out.
std::vector<nlohmann::ordered_json> ReadReportFolder(const std::filesystem::path& folder,
                                                     std::vector<std::string>& problems);

// Each movie's last attempt: the line with the latest time, then the higher
// attempt, then the later one read.
std::map<std::string, nlohmann::ordered_json> LastAttempts(const std::vector<nlohmann::ordered_json>& lines);

// --merge-reports: writes each movie's last attempt to Out as JSON Lines in
// the order of the movies' names, and on Err a count of what became of them,
// each failed movie with its error and, given the list (Listed, may be
// empty), each listed movie no report names. Returns 0 when every movie is
// done, 1 when some failed, were interrupted or never tried, 2 when Folder is
// not a folder.
int MergeReports(const std::filesystem::path& folder, const std::vector<std::string>& listed, std::ostream& out,
                 std::ostream& err);

}  // namespace kesta
