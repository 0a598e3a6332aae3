#include "cli/ProgressDisplay.h"

#include <algorithm>
#include <cstdlib>
#include <ostream>

#ifndef _WIN32
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include "core/Format.h"
#include "core/Globals.h"
#include "core/Rounding.h"

namespace kesta {
namespace {

constexpr std::int32_t kLongestBar = 30;
constexpr std::int32_t kShortestBar = 10;
// Below this width several running files share one combined line.
constexpr std::int32_t kNarrowest = 60;

std::string MinutesAndSeconds(double seconds) {
  const std::int64_t whole = Round(seconds);
  return FormatText("%d:%s", {whole / 60, ZeroPadded(2, whole % 60)});
}

bool StartsCodePoint(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

std::int32_t CodePoints(const std::string& text) {
  return static_cast<std::int32_t>(std::count_if(text.begin(), text.end(), StartsCodePoint));
}

// Byte offset of code point Index of Text (its size when Index is past the end).
std::size_t OffsetOf(const std::string& text, std::int32_t index) {
  std::int32_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (StartsCodePoint(text[i]) && seen++ == index) return i;
  }
  return text.size();
}

}  // namespace

std::string ShortenedInTheMiddle(const std::string& text, std::int32_t columns) {
  const std::int32_t length = CodePoints(text);
  if (length <= columns) return text;
  if (columns <= 3) return text.substr(0, OffsetOf(text, std::max(columns, 0)));
  const std::int32_t kept = columns - 3;
  const std::int32_t head = (kept + 1) / 2;
  return text.substr(0, OffsetOf(text, head)) + "..." + text.substr(OffsetOf(text, length - (kept - head)));
}

std::int32_t TerminalColumns() {
  if (const char* columns = std::getenv("COLUMNS"); columns != nullptr && std::atoi(columns) > 0) {
    return std::atoi(columns);
  }
#ifndef _WIN32
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
#endif
  return 80;
}

ProgressDisplay::ProgressDisplay(std::ostream& out, Style style, std::int32_t file_count, std::int32_t width)
    : out_(out), style_(style), file_count_(file_count), width_(width) {}

void ProgressDisplay::StartFile(std::int32_t index, const std::string& name) {
  std::lock_guard lock(mutex_);
  running_[index] = Running{name, std::chrono::steady_clock::now()};
}

std::string ProgressDisplay::StatusText(const Running& file, bool with_rate) const {
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - file.started).count();
  const auto percent = static_cast<std::int32_t>(Round(100.0 * file.done / file.total));
  std::string text = FormatText("%3d%% %d/%s", {percent, file.done, PluralText(file.total, "capture")});
  if (with_rate && file.done > 0 && elapsed > 0) {
    const double per_second = file.done / elapsed;
    text += FormatText(", %f captures/s, %s left", {per_second, MinutesAndSeconds((file.total - file.done) / per_second)});
  }
  return text;
}

// "[i/n] name [####....] status", one column short of the width so that the
// terminal never wraps the line: a wrapped line cannot be redrawn in place.
std::string ProgressDisplay::BarLine(std::int32_t index, const Running& file) const {
  const std::string counter = FormatText("[%d/%d] ", {index + 1, file_count_});
  // The rate and time left go first when the name and a short bar would not fit.
  std::string status = StatusText(file, true);
  if (width_ - 1 - CodePoints(counter) - CodePoints(status) < 8 + kShortestBar + 4) status = StatusText(file, false);
  const std::int32_t room = width_ - 1 - CodePoints(counter) - CodePoints(status);
  // The bar takes what the name leaves, between its shortest and longest width.
  std::int32_t bar_width = std::clamp(room - CodePoints(file.name) - 4, kShortestBar, kLongestBar);
  std::int32_t name_room = room - bar_width - 4;
  if (name_room < 8) {  // too narrow for name and bar: the name alone
    bar_width = 0;
    name_room = room - 1;
  }
  std::string line = counter + ShortenedInTheMiddle(file.name, name_room) + " ";
  if (bar_width > 0) {
    const auto filled = static_cast<std::int32_t>(bar_width * static_cast<std::int64_t>(file.done) / file.total);
    line += "[" + std::string(filled, '#') + std::string(bar_width - filled, '.') + "] ";
  }
  line += status;
  return ShortenedInTheMiddle(line, width_ - 1);
}

std::vector<std::string> ProgressDisplay::LiveLines() const {
  std::vector<std::string> lines;
  std::string combined;
  for (const auto& [index, file] : running_) {
    if (file.total <= 0) continue;
    lines.push_back(BarLine(index, file));
    combined += FormatText("%s[%d/%d] %d%%", {combined.empty() ? "" : "  ", index + 1, file_count_, file.last_percent});
  }
  if (lines.size() > 1 && width_ < kNarrowest) return {ShortenedInTheMiddle(combined, width_ - 1)};
  return lines;
}

void ProgressDisplay::Redraw(const std::string& finished) {
  const std::vector<std::string> lines = LiveLines();
  if (finished.empty() && lines.empty() && live_lines_ == 0) return;
  // Back to the first live line; erase-to-end-of-line clears what a longer line left.
  std::string text = "\r";
  if (live_lines_ > 1) text += FormatText("\x1b[%dA", {live_lines_ - 1});
  if (!finished.empty()) text += finished + "\x1b[K\n";
  for (std::size_t i = 0; i < lines.size(); ++i) text += lines[i] + "\x1b[K" + (i + 1 < lines.size() ? "\n" : "");
  // Fewer lines than before (several files now share the combined line): clear the rest of the screen.
  if (static_cast<std::int32_t>(lines.size()) + (finished.empty() ? 0 : 1) < live_lines_) text += "\x1b[J";
  live_lines_ = static_cast<std::int32_t>(lines.size());
  out_ << text << std::flush;
}

void ProgressDisplay::Report(std::int32_t index, std::int32_t done, std::int32_t total) {
  if (style_ == Style::Quiet || total <= 0) return;
  std::lock_guard lock(mutex_);
  Running& file = running_[index];
  const std::int32_t previous_percent = file.last_percent;
  file.done = done;
  file.total = total;
  file.last_percent = static_cast<std::int32_t>(Round(100.0 * done / total));
  if (style_ == Style::Bar) {
    Redraw("");
  } else if (file.last_percent / 10 != previous_percent / 10 || previous_percent < 0) {
    out_ << FormatText("[%d/%d] %s: ", {index + 1, file_count_, file.name}) << StatusText(file, true) << '\n'
         << std::flush;
  }
}

void ProgressDisplay::EndFile(std::int32_t index) {
  std::lock_guard lock(mutex_);
  const auto file = running_.find(index);
  if (file == running_.end()) return;
  const bool shown = style_ == Style::Bar && file->second.total > 0;
  const bool alone = running_.size() == 1 && live_lines_ == 1;
  const std::string last_line = shown ? BarLine(index, file->second) : std::string();
  running_.erase(file);
  if (!shown) return;
  if (alone) {
    // Its line is the only one on screen: it stays as last drawn.
    out_ << '\n' << std::flush;
    live_lines_ = 0;
  } else {
    Redraw(last_line);
  }
}

void ProgressDisplay::Write(std::ostream& stream, const std::string& text) {
  if (text.empty()) return;
  std::lock_guard lock(mutex_);
  if (live_lines_ > 0) {
    // The live lines are erased (cursor to the first, clear to the end of the screen) and drawn again below the text.
    out_ << '\r' << (live_lines_ > 1 ? FormatText("\x1b[%dA", {live_lines_ - 1}) : std::string()) << "\x1b[J"
         << std::flush;
    live_lines_ = 0;
  }
  stream << text << std::flush;
  if (style_ == Style::Bar) Redraw("");
}

}  // namespace kesta
