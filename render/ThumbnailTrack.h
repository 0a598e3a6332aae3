#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kesta {

// Where one capture's tile lies: the sprite image's file name and the tile's
// rectangle in it, in pixels.
struct SpriteTile {
  std::string Sprite;
  std::int32_t X = 0;
  std::int32_t Y = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;

  friend bool operator==(const SpriteTile&, const SpriteTile&) = default;
};

// One cue of the thumbnail track: from Start to End seconds the player shows the tile.
struct ThumbnailCue {
  double Start = 0;
  double End = 0;
  SpriteTile Tile;

  friend bool operator==(const ThumbnailCue&, const ThumbnailCue&) = default;
};

// A capture of the track: its frame's start in seconds and its tile.
struct TrackCapture {
  double Time = 0;
  SpriteTile Tile;
};

// The cues of captures in time order over a movie of `duration` seconds: each
// capture's cue runs from its frame's time to the next capture's, the first
// from 0 and the last to the end, so the cues cover the movie without gaps or
// overlaps. A capture whose time is not after the one before gets no cue (its
// span would be empty). The end is at least a millisecond after the last start.
std::vector<ThumbnailCue> ThumbnailCues(const std::vector<TrackCapture>& captures, double duration);

// "hh:mm:ss.mmm", rounded to the millisecond.
std::string WebVttTime(double seconds);

// The WebVTT thumbnail track: each cue's text is the sprite's URL (percent-encoded)
// with the tile as a "#xywh=x,y,w,h" fragment. A note that is not empty comes
// first as a NOTE block (it holds no "-->" and no blank line).
std::string WebVttText(const std::vector<ThumbnailCue>& cues, std::string_view note = {});

// A page that shows every cue's time span beside its tile cut from the sprite,
// so a person can check the track in a browser, with the note (when not empty)
// under its heading. It runs no script.
std::string ThumbnailPreviewHtml(std::string_view title, const std::vector<ThumbnailCue>& cues,
                                 std::string_view note = {});

}  // namespace kesta
