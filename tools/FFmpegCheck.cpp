/*
 * Guards FFmpeg calls by throwing on negative codes and passing zero or counts through.
 */
#include "tools/FFmpegCheck.h"

#include <string>

#include "core/Error.h"
#include "media/FFmpegError.h"

namespace kesta {

int CheckFFmpeg(int result, std::string_view what) {
  if (result >= 0) {
    return result;
  }
  throw Error(std::string(what) + ": " + AVErrorText(result));
}

}  // namespace kesta
