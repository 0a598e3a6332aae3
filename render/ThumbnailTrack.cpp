/*
 * Turns captures into cues that follow each other without gaps from the start of the movie, then
 * renders them as a WebVTT track or as an HTML table for previewing. Both outputs take their times
 * from WebVttTime, so they agree to the millisecond.
 */
#include "render/ThumbnailTrack.h"

#include <cmath>

#include "core/Format.h"
#include "core/Globals.h"
#include "render/HtmlText.h"

namespace kesta {
namespace {

constexpr double kMillisecond = 0.001;

std::int64_t Milliseconds(double seconds) { return std::llround(seconds * 1000); }

std::string TileUrl(const SpriteTile& tile) {
  // The fragment is added after encoding, so its # and commas stay as they are.
  return UrlPathEncoded(tile.Sprite) +
         FormatText("#xywh=%d,%d,%d,%d", {tile.X, tile.Y, tile.Width, tile.Height});
}

}  // namespace

std::vector<ThumbnailCue> ThumbnailCues(const std::vector<TrackCapture>& captures, double duration) {
  std::vector<ThumbnailCue> cues;
  for (std::size_t i = 0; i < captures.size(); ++i) {
    // The first cue starts at 0 whatever its capture's time, so the beginning of the movie has a
    // thumbnail too.
    const double start = cues.empty() ? 0.0 : captures[i].Time;
    // Compared in milliseconds, the precision of the written times: 1.0001 and 1.0004 both become
    // 1000, so the later capture is dropped instead of leaving a cue of no length.
    if (!cues.empty() && Milliseconds(start) <= Milliseconds(cues.back().Start)) continue;
    if (!cues.empty()) cues.back().End = start;
    cues.push_back({start, start, captures[i].Tile});
  }
  // Keeps the last cue at least a millisecond long: a start of 10 in a movie of 9.5 seconds ends
  // at 10.001.
  if (!cues.empty()) cues.back().End = std::max(duration, cues.back().Start + kMillisecond);
  return cues;
}

std::string WebVttTime(double seconds) {
  const std::int64_t ms = Milliseconds(seconds);
  // 3723.5 seconds are 3723500 ms: 1 hour, 62 % 60 = 2 minutes, 3 seconds and 500 ms, written
  // 01:02:03.500.
  return SpacesToZeros(FormatText("%2d:%2d:%2d.%3d", {ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000}));
}

std::string WebVttText(const std::vector<ThumbnailCue>& cues, std::string_view note) {
  std::string text = "WEBVTT\n";
  if (!note.empty()) text += "\nNOTE " + std::string(note) + "\n";
  for (const ThumbnailCue& cue : cues) {
    text += "\n" + WebVttTime(cue.Start) + " --> " + WebVttTime(cue.End) + "\n" + TileUrl(cue.Tile) + "\n";
  }
  return text;
}

std::string ThumbnailPreviewHtml(std::string_view title, const std::vector<ThumbnailCue>& cues,
                                 std::string_view note) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + HtmlEscaped(title) +
      "</title>\n<style>\nbody { font-family: sans-serif; }\n"
      "td { padding: 4px 12px; vertical-align: middle; }\n"
      ".tile { background-repeat: no-repeat; }\n</style>\n</head>\n<body>\n<h1>" +
      HtmlEscaped(title) + "</h1>\n" + (note.empty() ? "" : "<p>" + HtmlEscaped(note) + "</p>\n") + "<table>\n<tr><th>From</th><th>To</th><th>Thumbnail</th></tr>\n";
  for (const ThumbnailCue& cue : cues) {
    const SpriteTile& tile = cue.Tile;
    // Negative offsets shift the sprite so that the tile lands in the box: X 160 becomes -160px.
    // Widening to 64 bits first keeps the negation from overflowing.
    html += "<tr><td>" + WebVttTime(cue.Start) + "</td><td>" + WebVttTime(cue.End) + "</td><td><div class=\"tile\" " +
            FormatText("style=\"width: %dpx; height: %dpx; background-position: %dpx %dpx; ",
                       {tile.Width, tile.Height, -std::int64_t{tile.X}, -std::int64_t{tile.Y}}) +
            "background-image: url('" + UrlPathEncoded(tile.Sprite) + "')\"></div></td></tr>\n";
  }
  html += "</table>\n</body>\n</html>\n";
  return html;
}

}  // namespace kesta
