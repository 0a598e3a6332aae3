/*
 * Checks how a list of captures becomes a WebVTT thumbnail track and an HTML preview page.
 * ThumbnailCues turns capture times and sprite tiles into cues, each with a start, an end and a
 * tile; WebVttTime formats a time; WebVttText and ThumbnailPreviewHtml write the same cues as
 * track and as page. The expected texts are compared literally, because blank lines, escaping and
 * the "#xywh=" part all matter to whoever reads the output.
 */
#include <gtest/gtest.h>

#include "render/ThumbnailTrack.h"

namespace kesta {
namespace {

SpriteTile Tile(const char* sprite, std::int32_t x, std::int32_t y) { return {sprite, x, y, 160, 90}; }

TEST(ThumbnailTrack, CuesRunFromEachCaptureToTheNextAndCoverTheMovie) {
  // A cue ends where the next begins. The first starts at 0 even if its capture lies at 0.04, and
  // the last runs to the movie's length. When the last capture at 2.5 lies beyond a length of 2.0,
  // its cue ends one millisecond later, at 2.501, so that its end still comes after its start.
  const struct {
    const char* name;
    std::vector<TrackCapture> captures;
    double duration;
    std::vector<ThumbnailCue> expected;
  } cases[] = {
      {"three captures",
       {{0.04, Tile("a.jpg", 0, 0)}, {2.0, Tile("a.jpg", 160, 0)}, {4.0, Tile("b.jpg", 0, 0)}},
       6.0,
       {{0, 2.0, Tile("a.jpg", 0, 0)}, {2.0, 4.0, Tile("a.jpg", 160, 0)}, {4.0, 6.0, Tile("b.jpg", 0, 0)}}},
      {"one capture", {{1.5, Tile("a.jpg", 0, 0)}}, 3.0, {{0, 3.0, Tile("a.jpg", 0, 0)}}},
      {"a capture on the same frame as the one before gets no cue",
       {{0, Tile("a.jpg", 0, 0)}, {1.0, Tile("a.jpg", 160, 0)}, {1.0, Tile("a.jpg", 320, 0)}},
       2.0,
       {{0, 1.0, Tile("a.jpg", 0, 0)}, {1.0, 2.0, Tile("a.jpg", 160, 0)}}},
      {"the last capture after the stated length",
       {{0, Tile("a.jpg", 0, 0)}, {2.5, Tile("a.jpg", 160, 0)}},
       2.0,
       {{0, 2.5, Tile("a.jpg", 0, 0)}, {2.5, 2.501, Tile("a.jpg", 160, 0)}}},
      {"no captures", {}, 2.0, {}},
  };
  for (const auto& c : cases) {
    const std::vector<ThumbnailCue> cues = ThumbnailCues(c.captures, c.duration);
    // This must stop the test on a mismatch, because the loop below indexes both lists with the
    // same i.
    ASSERT_EQ(cues.size(), c.expected.size()) << c.name;
    for (std::size_t i = 0; i < cues.size(); ++i) {
      EXPECT_DOUBLE_EQ(cues[i].Start, c.expected[i].Start) << c.name << " " << i;
      // Ends are compared with a tolerance, since 2.5 plus a millisecond need not equal the
      // literal 2.501 exactly.
      EXPECT_NEAR(cues[i].End, c.expected[i].End, 1e-9) << c.name << " " << i;
      EXPECT_EQ(cues[i].Tile, c.expected[i].Tile) << c.name << " " << i;
    }
  }
}

TEST(ThumbnailTrack, TimesAreHoursMinutesSecondsAndMilliseconds) {
  // Times are rounded to whole milliseconds before they are split: 59.9996 becomes 60000 ms and
  // carries into the minute instead of showing 60 seconds. Hours have at least two digits and grow
  // when needed, as in 100:00:00.250.
  const std::pair<double, const char*> cases[] = {
      {0, "00:00:00.000"},        {0.0004, "00:00:00.000"},  {1.0 / 3, "00:00:00.333"},
      {59.9996, "00:01:00.000"}, {3661.5, "01:01:01.500"}, {100 * 3600.0 + 0.25, "100:00:00.250"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(WebVttTime(seconds), text) << seconds;
}

TEST(ThumbnailTrack, TheTrackPointsAtEachTileByItsEncodedName) {
  // The name holds spaces, '&' and '#'. A bare '#' would end the file name early, as the tile's
  // position follows the first '#' in the link.
  const std::vector<ThumbnailCue> cues = {{0, 2.0, {"Tom & Jerry #1_Sprite_0.jpg", 0, 0, 160, 90}},
                                          {2.0, 4.5, {"Tom & Jerry #1_Sprite_0.jpg", 160, 90, 160, 90}}};
  EXPECT_EQ(WebVttText(cues),
            "WEBVTT\n"
            "\n00:00:00.000 --> 00:00:02.000\nTom%20%26%20Jerry%20%231_Sprite_0.jpg#xywh=0,0,160,90\n"
            "\n00:00:02.000 --> 00:00:04.500\nTom%20%26%20Jerry%20%231_Sprite_0.jpg#xywh=160,90,160,90\n");
  const std::string html = ThumbnailPreviewHtml("Tom & Jerry <1>", cues);
  EXPECT_NE(html.find("<title>Tom &amp; Jerry &lt;1&gt;</title>"), std::string::npos);
  // The page shows a tile by shifting the sprite behind a box of the tile's size, so the tile at
  // 160,90 needs the negative offsets -160px and -90px.
  EXPECT_NE(html.find("<tr><td>00:00:02.000</td><td>00:00:04.500</td><td><div class=\"tile\" style=\"width: 160px; "
                      "height: 90px; background-position: -160px -90px; background-image: "
                      "url('Tom%20%26%20Jerry%20%231_Sprite_0.jpg')\"></div></td></tr>"),
            std::string::npos)
      << html;
  EXPECT_EQ(html.find("<script"), std::string::npos);

  // A note (quick look's) comes first in the track, as a NOTE block players skip, and under the page's heading.
  EXPECT_EQ(WebVttText(cues, "Quick look & co").substr(0, 63),
            "WEBVTT\n\nNOTE Quick look & co\n\n00:00:00.000 --> 00:00:02.000\nTom");
  // The page escapes the note's '&' as HTML requires, while the track above carries the note
  // unchanged.
  EXPECT_NE(ThumbnailPreviewHtml("t", cues, "Quick look & co").find("</h1>\n<p>Quick look &amp; co</p>\n<table>"),
            std::string::npos);
}

}  // namespace
}  // namespace kesta
