#include "render/BlankFrameSearch.h"

#include <algorithm>
#include <cmath>

#include "graphics/BlankPicture.h"

namespace kesta {
namespace {

constexpr double kLongestMoveSeconds = 2.0;

// Frames a capture may move towards a neighbour `distance` frames away: fewer
// than half, so two captures moving towards each other cannot meet.
std::int64_t HalfWayShort(std::int64_t distance) { return std::max<std::int64_t>(0, (distance - 1) / 2); }

}  // namespace

BlankSearchReach BlankSearchReachOf(std::int64_t index, double rate, std::optional<std::int64_t> previous,
                                    std::optional<std::int64_t> next, std::int64_t last_frame) {
  const auto longest = static_cast<std::int64_t>(std::floor(kLongestMoveSeconds * rate + 1e-9));
  BlankSearchReach reach{std::min(longest, index), std::min(longest, last_frame - index)};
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
    if (moved <= 0 || moved > reach.Ahead || IsBlankPicture(frame->Picture)) continue;
    ahead = std::move(frame);
    break;
  }
  // Only frames nearer than the one ahead can win.
  const std::int64_t back = ahead ? std::min(reach.Back, ahead->Shown.index - blank.index - 1) : reach.Back;
  std::optional<GrabbedFrame> behind;
  for (std::int64_t d = back; d >= 1; --d) {
    std::optional<GrabbedFrame> frame = grab(blank.index - d);
    if (!frame) continue;
    const std::int64_t moved = blank.index - frame->Shown.index;
    if (moved < 1 || moved > back || IsBlankPicture(frame->Picture)) continue;
    // Nearer frames come later in this loop, so the last one found wins.
    behind = std::move(frame);
  }
  return behind ? behind : ahead;
}

}  // namespace kesta
