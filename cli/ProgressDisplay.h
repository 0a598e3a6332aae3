#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <string>

namespace kesta {

// Shows how far the batch is: on a terminal one bar line that redraws itself in
// place and never grows past the terminal's width (the movie's name is shortened
// in the middle); elsewhere a plain line at every tenth of a file. Quiet shows nothing.
class ProgressDisplay {
public:
  enum class Style { Bar, Lines, Quiet };
  // Width: the terminal's columns (only the bar uses it).
  ProgressDisplay(std::ostream& out, Style style, std::int32_t file_count, std::int32_t width = 80);

  void StartFile(std::int32_t index, const std::string& name);
  // Captures done out of Total for the current file.
  void Report(std::int32_t done, std::int32_t total);
  // Ends the current file's display (the bar's line is closed).
  void EndFile();

private:
  std::string StatusText(std::int32_t done, std::int32_t total, std::int32_t percent, bool with_rate) const;
  std::string BarLine(std::int32_t done, std::int32_t total, std::int32_t percent) const;

  std::ostream& out_;
  Style style_;
  std::int32_t file_count_;
  std::int32_t width_;
  std::int32_t file_index_ = 0;
  std::string name_;
  std::chrono::steady_clock::time_point started_;
  std::int32_t last_percent_ = -1;
  bool bar_open_ = false;
};

// Text cut to at most Columns characters (code points) by replacing its middle with "...".
std::string ShortenedInTheMiddle(const std::string& text, std::int32_t columns);

// The number of columns of the terminal on standard error: the COLUMNS variable
// when set, else what the terminal says, else 80.
std::int32_t TerminalColumns();

}  // namespace kesta
