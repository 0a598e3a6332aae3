#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <string>

namespace kesta {

// Shows how far the batch is: on a terminal one bar line that redraws itself
// (file i of n, percent, frames per second, time left); elsewhere a plain line
// at every tenth of a file. Quiet shows nothing.
class ProgressDisplay {
public:
  enum class Style { Bar, Lines, Quiet };
  ProgressDisplay(std::ostream& out, Style style, std::int32_t file_count);

  void StartFile(std::int32_t index, const std::string& name);
  // Frames done out of Total for the current file.
  void Report(std::int32_t done, std::int32_t total);
  // Ends the current file's display (the bar's line is closed).
  void EndFile();

private:
  std::string StatusText(std::int32_t done, std::int32_t total, std::int32_t percent) const;

  std::ostream& out_;
  Style style_;
  std::int32_t file_count_;
  std::int32_t file_index_ = 0;
  std::string name_;
  std::chrono::steady_clock::time_point started_;
  std::int32_t last_percent_ = -1;
  bool bar_open_ = false;
};

}  // namespace kesta
