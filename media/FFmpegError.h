#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/Error.h"

namespace kesta {

// A failure reported by FFmpeg: its own text for the code followed by the code
// in hexadecimal, "Invalid data found when processing input ($BEBBB1B7).",
// after the failed step and a colon when one is named.
class FFmpegError : public Error {
public:
  explicit FFmpegError(int code, std::string_view step = {});
  int Code() const { return code_; }

private:
  int code_;
};

// The one place FFmpeg return codes become errors: a negative code throws
// FFmpegError (naming step when given), anything else is returned unchanged.
int CheckAV(int code, std::string_view step = {});

// FFmpeg's text for a code, as av_strerror gives it.
std::string AVErrorText(int code);

}  // namespace kesta
