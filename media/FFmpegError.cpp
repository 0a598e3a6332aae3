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

FFmpegError::FFmpegError(int code)
    : Error(AVErrorText(code) + FormatText(" ($%x).", {static_cast<std::uint32_t>(code)})), code_(code) {}

int CheckAV(int code) {
  if (code < 0) throw FFmpegError(code);
  return code;
}

}  // namespace kesta
