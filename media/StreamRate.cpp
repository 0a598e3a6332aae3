#include "media/StreamRate.h"

#include <cmath>

extern "C" {
#include <libavformat/avformat.h>
}

namespace kesta {
namespace {

bool Valid(AVRational rate) { return rate.num > 0 && rate.den > 0; }

}  // namespace

MovieRate StreamRateOf(const AVStream* stream) {
  const AVRational real = stream->r_frame_rate;
  const AVRational average = stream->avg_frame_rate;
  // Matroska's and ASF's average comes from whole-millisecond durations, so
  // 30000/1001 may read as 1000000000/33366667: agreement within 0.1 percent counts.
  if (Valid(real) && (!Valid(average) || std::fabs(av_q2d(average) / av_q2d(real) - 1.0) < 1e-3)) {
    return MovieRate{real.num, real.den, true};
  }
  if (Valid(average)) return MovieRate{average.num, average.den, false};
  return MovieRate{0, 1, false};
}

}  // namespace kesta
