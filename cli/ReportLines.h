#pragma once

#include <filesystem>
#include <string_view>

#include <nlohmann/json.hpp>

namespace kesta {

// A report file that takes one JSON object a line (JSON Lines), appended as
// each movie ends. Each line goes out in one append-mode write, so tasks on
// several machines may append to one file on a shared file system without
// tearing each other's lines.
class ReportLines {
public:
  // Opens (creates) Path for appending; throws kesta::Error naming it when it cannot.
  explicit ReportLines(const std::filesystem::path& path);
  ~ReportLines();
  ReportLines(const ReportLines&) = delete;
  ReportLines& operator=(const ReportLines&) = delete;

  // Appends Report as one line and hands it to the system at once; throws
  // kesta::Error naming the file when it cannot be written whole.
  void Append(const nlohmann::ordered_json& report);

private:
  std::filesystem::path path_;
  int descriptor_ = -1;
};

}  // namespace kesta
