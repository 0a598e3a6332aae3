/*
 * Turns FFmpeg return codes into exceptions whose message joins the step, FFmpeg's text and the
 * code.
 */
#include "media/FFmpegError.h"

extern "C" {
#include <libavutil/error.h>
}

#include "core/Format.h"

namespace kesta {

std::string AVErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// The cast to unsigned shows a negative code as its 32-bit pattern: -2 becomes FFFFFFFE.
FFmpegError::FFmpegError(int code, std::string_view step)
    : Error((step.empty() ? std::string() : std::string(step) + ": ") + AVErrorText(code) +
            FormatText(" ($%x).", {static_cast<std::uint32_t>(code)})),
      code_(code) {}

int CheckAV(int code, std::string_view step) {
  if (code < 0) throw FFmpegError(code, step);
  return code;
}

}  // namespace kesta
