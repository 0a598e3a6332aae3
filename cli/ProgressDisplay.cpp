#include "cli/ProgressDisplay.h"

#include <ostream>

#include "core/Format.h"
#include "core/Globals.h"
#include "core/Rounding.h"

namespace kesta {
namespace {

constexpr int kBarWidth = 30;

std::string MinutesAndSeconds(double seconds) {
  const std::int64_t whole = Round(seconds);
  return FormatText("%d:%s", {whole / 60, ZeroPadded(2, whole % 60)});
}

}  // namespace

ProgressDisplay::ProgressDisplay(std::ostream& out, Style style, std::int32_t file_count)
    : out_(out), style_(style), file_count_(file_count) {}

void ProgressDisplay::StartFile(std::int32_t index, const std::string& name) {
  file_index_ = index;
  name_ = name;
  started_ = std::chrono::steady_clock::now();
  last_percent_ = -1;
}

std::string ProgressDisplay::StatusText(std::int32_t done, std::int32_t total, std::int32_t percent) const {
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  std::string text = FormatText("%3d%% %d/%d frames", {percent, done, total});
  if (done > 0 && elapsed > 0) {
    const double per_second = done / elapsed;
    text += FormatText(", %f fps, %s left", {per_second, MinutesAndSeconds((total - done) / per_second)});
  }
  return text;
}

void ProgressDisplay::Report(std::int32_t done, std::int32_t total) {
  if (style_ == Style::Quiet || total <= 0) return;
  const auto percent = static_cast<std::int32_t>(Round(100.0 * done / total));
  const std::string prefix = FormatText("[%d/%d] %s", {file_index_ + 1, file_count_, name_});
  if (style_ == Style::Bar) {
    const auto filled = static_cast<int>(kBarWidth * static_cast<std::int64_t>(done) / total);
    const std::string bar = std::string(filled, '#') + std::string(kBarWidth - filled, '.');
    // Carriage return and erase-to-end-of-line redraw the one status line.
    out_ << '\r' << prefix << " [" << bar << "] " << StatusText(done, total, percent) << "\x1b[K" << std::flush;
    bar_open_ = true;
  } else if (percent / 10 != last_percent_ / 10 || last_percent_ < 0) {
    out_ << prefix << ": " << StatusText(done, total, percent) << '\n' << std::flush;
  }
  last_percent_ = percent;
}

void ProgressDisplay::EndFile() {
  if (bar_open_) out_ << '\n' << std::flush;
  bar_open_ = false;
}

}  // namespace kesta
