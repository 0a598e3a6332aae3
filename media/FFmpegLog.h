#pragma once

namespace kesta {

// Sends FFmpeg's warnings and errors to DebugTrace instead of stderr, so a
// damaged movie does not scatter library chatter over the user's terminal; the
// user reads Kesta's own message, and KESTA_DEBUG still shows FFmpeg's lines.
// Safe to call any number of times; the first call installs the route.
void RouteFFmpegLogToDebugTrace();

}  // namespace kesta
