#include "tools/FFmpegCheck.h"

#include <string>

extern "C" {
#include <libavutil/error.h>
}

#include "core/Error.h"

namespace kesta {

int CheckFFmpeg(int result, std::string_view what) {
  if (result >= 0) {
    return result;
  }
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(result, text, sizeof text);
  throw Error(std::string(what) + ": " + text);
}

}  // namespace kesta
