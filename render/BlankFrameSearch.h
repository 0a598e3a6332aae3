#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "graphics/Bitmap32.h"
#include "media/MediaDetector.h"

namespace kesta {

// A picture grabbed for a capture and the movie's own frame it shows.
struct GrabbedFrame {
  Bitmap32 Picture;
  ShownFrame Shown;
};

// How many of the movie's own frames a blank capture may move back and ahead.
struct BlankSearchReach {
  std::int64_t Back = 0;
  std::int64_t Ahead = 0;

  friend bool operator==(const BlankSearchReach&, const BlankSearchReach&) = default;
};

// The reach of a capture at frame `index` of a movie of `rate` frames a second
// whose last frame is `last_frame`: 2 seconds each way at most, and less than
// half the way to the previous and the next capture's frames (when there are
// such), so moved captures keep their order and never meet.
BlankSearchReach BlankSearchReachOf(std::int64_t index, double rate, std::optional<std::int64_t> previous,
                                    std::optional<std::int64_t> next, std::int64_t last_frame);

// Grabs the movie's own frame `index`; empty when no picture can be delivered.
using MovieFrameGrab = std::function<std::optional<GrabbedFrame>(std::int64_t index)>;

// The frame nearest to the blank frame `blank` that is not blank, in whole
// frames within reach; at equal distance the later one. Looks ahead first,
// then back from the far end of the window towards the blank frame, so a
// movie is read forward after at most one seek. Empty when every frame within
// reach is blank or cannot be read.
std::optional<GrabbedFrame> NearestNonBlankFrame(const ShownFrame& blank, BlankSearchReach reach,
                                                 const MovieFrameGrab& grab);

}  // namespace kesta
