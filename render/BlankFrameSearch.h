#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "graphics/Bitmap32.h"
#include "media/MediaDetector.h"

namespace kesta {

// A picture grabbed for a capture, the movie's own frame it shows, and
// whether that frame is blank (judged at the size it was converted at, which
// may be larger than the picture delivered).
struct GrabbedFrame {
  Bitmap32 Picture;
  ShownFrame Shown;
  bool Blank = false;
};

// How many of the movie's own frames a blank capture may move back and ahead.
struct BlankSearchReach {
  std::int64_t Back = 0;
  std::int64_t Ahead = 0;

  friend bool operator==(const BlankSearchReach&, const BlankSearchReach&) = default;
};

// The reach of a capture at frame `index` of a movie whose last frame is
// `last_frame`: less than half the way to the previous and the next capture's
// frames (when there are such, else to the movie's ends), so moved captures
// keep their order and never meet, however long a blank stretch lasts.
BlankSearchReach BlankSearchReachOf(std::int64_t index, std::optional<std::int64_t> previous,
                                    std::optional<std::int64_t> next, std::int64_t last_frame);

// Grabs the movie's own frame `index`; empty when no picture can be delivered.
using MovieFrameGrab = std::function<std::optional<GrabbedFrame>(std::int64_t index)>;

// The frame nearest to the blank frame `blank` that is not blank, in whole
// frames within reach; at equal distance the later one. Looks ahead first,
// then behind in stretches of 64, 128, 256... frames, the nearest first, each
// read forward from its far end, so a movie is read forward between a few
// seeks. Empty when every frame within reach is blank or cannot be read.
std::optional<GrabbedFrame> NearestNonBlankFrame(const ShownFrame& blank, BlankSearchReach reach,
                                                 const MovieFrameGrab& grab);

}  // namespace kesta
