#include "render/BlankFrameSearch.h"

#include <algorithm>

namespace kesta {
namespace {

// The first stretch read behind a blank frame; each further one is twice as long.
constexpr std::int64_t kFirstBackStretch = 64;

// Frames a capture may move towards a neighbour `distance` frames away: fewer
// than half, so two captures moving towards each other cannot meet.
std::int64_t HalfWayShort(std::int64_t distance) { return std::max<std::int64_t>(0, (distance - 1) / 2); }

}  // namespace

BlankSearchReach BlankSearchReachOf(std::int64_t index, std::optional<std::int64_t> previous,
                                    std::optional<std::int64_t> next, std::int64_t last_frame) {
  BlankSearchReach reach{index, last_frame - index};
  if (previous) reach.Back = std::min(reach.Back, HalfWayShort(index - *previous));
  if (next) reach.Ahead = std::min(reach.Ahead, HalfWayShort(*next - index));
  reach.Back = std::max<std::int64_t>(0, reach.Back);
  reach.Ahead = std::max<std::int64_t>(0, reach.Ahead);
  return reach;
}

std::optional<GrabbedFrame> NearestNonBlankFrame(const ShownFrame& blank, BlankSearchReach reach,
                                                 const MovieFrameGrab& grab) {
  std::optional<GrabbedFrame> ahead;
  for (std::int64_t d = 1; d <= reach.Ahead; ++d) {
    std::optional<GrabbedFrame> frame = grab(blank.index + d);
    // Past the readable end every grab repeats the last readable picture.
    if (!frame || frame->Shown.past_readable_end) break;
    const std::int64_t moved = frame->Shown.index - blank.index;
    if (moved <= 0 || moved > reach.Ahead || frame->Blank) continue;
    ahead = std::move(frame);
    break;
  }
  // Only frames nearer than the one ahead can win.
  const std::int64_t back = ahead ? std::min(reach.Back, ahead->Shown.index - blank.index - 1) : reach.Back;
  std::optional<GrabbedFrame> behind;
  // Behind is read in stretches of growing length, the nearest first, each
  // forward from its far end: a long reach costs a few seeks, and a frame near
  // the blank one is found without reading the whole reach.
  std::int64_t near = 1;
  for (std::int64_t stretch = kFirstBackStretch; !behind && near <= back; stretch *= 2) {
    const std::int64_t far = std::min(back, near + stretch - 1);
    for (std::int64_t d = far; d >= near; --d) {
      std::optional<GrabbedFrame> frame = grab(blank.index - d);
      if (!frame) continue;
      const std::int64_t moved = blank.index - frame->Shown.index;
      if (moved < near || moved > far || frame->Blank) continue;
      // Nearer frames come later in this loop, so the last one found wins.
      behind = std::move(frame);
    }
    near = far + 1;
  }
  return behind ? behind : ahead;
}

}  // namespace kesta
