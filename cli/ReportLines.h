#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace kesta {

// A report file that takes one JSON object a line (JSON Lines), appended as
// each movie ends. Each line goes out in one append-mode write, so tasks on
// several machines may append to one file on a shared file system without
// tearing each other's lines.
class ReportLines {
public:
  // Opens (creates) Path for appending; throws kesta::Error naming it when it
  // cannot. Earlier attempts are counted from the reports in Path's folder
  // (cli/ReportMerge.h). ListDigest names the list the movies came from (may be empty).
  ReportLines(const std::filesystem::path& path, std::string list_digest);
  ~ReportLines();
  ReportLines(const ReportLines&) = delete;
  ReportLines& operator=(const ReportLines&) = delete;

  // Appends Report as one line, with what merging attempts needs: the movie's
  // identity (Movie), the time, the host, the scheduler's job and task when it
  // gives them, the list and the attempt number; hands it to the system at
  // once. Throws kesta::Error naming the file when it cannot be written whole.
  void Append(nlohmann::ordered_json report, const std::filesystem::path& movie);

private:
  std::filesystem::path path_;
  std::string list_digest_;
  std::map<std::string, int> attempts_;  // by movie, the attempts reported so far
  int descriptor_ = -1;
};

}  // namespace kesta
