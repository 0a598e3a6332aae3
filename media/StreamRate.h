#pragma once

#include "media/MediaDetector.h"

struct AVStream;

namespace kesta {

// A video stream's own frame rate. The container's rate guess counts when the
// average rate agrees with it (within the rounding of millisecond containers):
// the stream is then taken as one frame per 1 / rate. Otherwise the stream's
// frames come at varying distances and the average rate stands for them.
MovieRate StreamRateOf(const AVStream* stream);

}  // namespace kesta
