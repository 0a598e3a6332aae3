#pragma once

#include <string_view>

namespace kesta {

// Returns result when it is not negative; otherwise throws kesta::Error with "<what>: <FFmpeg's text>",
// so a failed test movie says which step failed.
int CheckFFmpeg(int result, std::string_view what);

}  // namespace kesta
