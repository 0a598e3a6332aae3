#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace kesta {

// Shows how far the batch is: on a terminal one bar line per running movie that
// redraws itself in place and never grows past the terminal's width (the movie's
// name is shortened in the middle), or, when several run on a narrow terminal,
// one combined line; elsewhere a plain line at every tenth of a file. Quiet
// shows nothing. Movies indexed at once may report from several threads.
class ProgressDisplay {
public:
  enum class Style { Bar, Lines, Quiet };
  // Width: the terminal's columns (only the bar uses it).
  ProgressDisplay(std::ostream& out, Style style, std::int32_t file_count, std::int32_t width = 80);

  // File Index (of the batch, from 0) starts.
  void StartFile(std::int32_t index, const std::string& name);
  // Captures done out of Total for file Index.
  void Report(std::int32_t index, std::int32_t done, std::int32_t total);
  // Ends file Index's display (its bar line stays).
  void EndFile(std::int32_t index);
  // Writes Text to Stream (the display's own or another on the same screen)
  // above the bar lines of the files still running.
  void Write(std::ostream& stream, const std::string& text);

private:
  struct Running {
    std::string name;
    std::chrono::steady_clock::time_point started;
    std::int32_t done = 0;
    std::int32_t total = 0;
    std::int32_t last_percent = -1;
  };
  std::string StatusText(const Running& file, bool with_rate) const;
  std::string BarLine(std::int32_t index, const Running& file) const;
  // One line for every running file that reported, or the combined line.
  std::vector<std::string> LiveLines() const;
  // Redraws the live lines in place, with Finished written above them for good.
  void Redraw(const std::string& finished);

  std::ostream& out_;
  Style style_;
  std::int32_t file_count_;
  std::int32_t width_;
  std::mutex mutex_;
  std::map<std::int32_t, Running> running_;
  std::int32_t live_lines_ = 0;  // bar lines on screen that the next redraw replaces
};

// Text cut to at most Columns characters (code points) by replacing its middle with "...".
std::string ShortenedInTheMiddle(const std::string& text, std::int32_t columns);

// The number of columns of the terminal on standard error: the COLUMNS variable
// when set, else what the terminal says, else 80.
std::int32_t TerminalColumns();

}  // namespace kesta
