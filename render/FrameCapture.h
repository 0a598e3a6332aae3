#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "graphics/Bitmap32.h"
#include "media/MediaDetector.h"

namespace kesta {

// What became of one capture of the schedule: where it was planned and which
// of the movie's own frames it shows.
struct CaptureRecord {
  std::int32_t Capture = 0;   // its number in the run, from 0
  std::int64_t Position = 0;  // planned, at 30 positions a second
  ShownFrame Planned;         // the movie's own frame at Position
  // The frame the decoded picture shows, by its own time stamp; empty when the
  // source cannot tell (a movie without pictures).
  std::optional<ShownFrame> Captured;
  // The blank frame the capture moved away from; empty when it did not move.
  std::optional<ShownFrame> MovedFrom;
  // The capture is blank and no frame within its reach was not: it stayed as planned.
  bool BlankKept = false;
  // Why no picture could be grabbed ("not captured: <reason>"); empty when one was.
  std::string NotCaptured;
};

// One finished capture as the driver hands it to the writer: the plan, the
// frames it shows and the composed picture (empty when NotCaptured).
struct FrameCapture : CaptureRecord {
  std::int32_t Total = 0;                    // captures planned for the run
  // Its number among the pictures the run writes, from 0: file names and page
  // cells count these, so captures left out leave no gap.
  std::int32_t Place = 0;
  std::optional<std::int64_t> NextPosition;  // the next capture's planned position; empty for the last
  Bitmap32 Picture;                          // scaled, with counter and watermark
};

}  // namespace kesta
