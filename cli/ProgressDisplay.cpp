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
  file_index_ = index;
  name_ = name;
  started_ = std::chrono::steady_clock::now();
  last_percent_ = -1;
}

std::string ProgressDisplay::StatusText(std::int32_t done, std::int32_t total, std::int32_t percent,
                                        bool with_rate) const {
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  std::string text = FormatText("%3d%% %d/%s", {percent, done, PluralText(total, "capture")});
  if (with_rate && done > 0 && elapsed > 0) {
    const double per_second = done / elapsed;
    text += FormatText(", %f captures/s, %s left", {per_second, MinutesAndSeconds((total - done) / per_second)});
  }
  return text;
}

// "[i/n] name [####....] status", one column short of the width so that the
// terminal never wraps the line: a wrapped line cannot be redrawn in place.
std::string ProgressDisplay::BarLine(std::int32_t done, std::int32_t total, std::int32_t percent) const {
  const std::string counter = FormatText("[%d/%d] ", {file_index_ + 1, file_count_});
  // The rate and time left go first when the name and a short bar would not fit.
  std::string status = StatusText(done, total, percent, true);
  if (width_ - 1 - CodePoints(counter) - CodePoints(status) < 8 + kShortestBar + 4) {
    status = StatusText(done, total, percent, false);
  }
  const std::int32_t room = width_ - 1 - CodePoints(counter) - CodePoints(status);
  // The bar takes what the name leaves, between its shortest and longest width.
  std::int32_t bar_width = std::clamp(room - CodePoints(name_) - 4, kShortestBar, kLongestBar);
  std::int32_t name_room = room - bar_width - 4;
  if (name_room < 8) {  // too narrow for name and bar: the name alone
    bar_width = 0;
    name_room = room - 1;
  }
  std::string line = counter + ShortenedInTheMiddle(name_, name_room) + " ";
  if (bar_width > 0) {
    const auto filled = static_cast<std::int32_t>(bar_width * static_cast<std::int64_t>(done) / total);
    line += "[" + std::string(filled, '#') + std::string(bar_width - filled, '.') + "] ";
  }
  line += status;
  return ShortenedInTheMiddle(line, width_ - 1);
}

void ProgressDisplay::Report(std::int32_t done, std::int32_t total) {
  if (style_ == Style::Quiet || total <= 0) return;
  const auto percent = static_cast<std::int32_t>(Round(100.0 * done / total));
  if (style_ == Style::Bar) {
    // Carriage return and erase-to-end-of-line redraw the one status line.
    out_ << '\r' << BarLine(done, total, percent) << "\x1b[K" << std::flush;
    bar_open_ = true;
  } else if (percent / 10 != last_percent_ / 10 || last_percent_ < 0) {
    out_ << FormatText("[%d/%d] %s: ", {file_index_ + 1, file_count_, name_}) << StatusText(done, total, percent, true)
         << '\n'
         << std::flush;
  }
  last_percent_ = percent;
}

void ProgressDisplay::EndFile() {
  if (bar_open_) out_ << '\n' << std::flush;
  bar_open_ = false;
}

}  // namespace kesta
