/*
 * Installs a process-wide FFmpeg log callback that formats each warning or error into one trimmed
 * line for DebugTrace.
 */
#include "media/FFmpegLog.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

#include "core/Platform.h"

namespace kesta {
namespace {

void TraceFFmpegLine(void* object, int level, const char* format, std::va_list arguments) {
  // FFmpeg's levels grow with verbosity, so anything above warning is dropped before formatting.
  if (level > AV_LOG_WARNING) return;
  char line[1024];
  int print_prefix = 1;
  // Formatting consumes a va_list, so it works on a copy.
  std::va_list copy;
  va_copy(copy, arguments);
  av_log_format_line2(object, level, format, copy, line, sizeof line, &print_prefix);
  va_end(copy);
  std::string text = line;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (!text.empty()) DebugTrace(text, "FFmpeg");
}

}  // namespace

void RouteFFmpegLogToDebugTrace() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_callback(TraceFFmpegLine); });
}

}  // namespace kesta
