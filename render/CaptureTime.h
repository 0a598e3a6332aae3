#pragma once

#include <string>

#include "render/FrameCapture.h"

namespace kesta {

// "hh:mm:ss" of the start of the frame a capture shows (the planned frame when
// the source could not tell), seconds cut, not rounded: a frame at 83.9 s is
// 00:01:23, as a player's clock shows it. Hours count on past 99.
std::string CaptureTimeText(const CaptureRecord& capture);

}  // namespace kesta
