// GCC 12 at -O2 reports a false "may be used uninitialized" inside <regex>'s own std::function;
// the standard headers come first through gtest, so this stands at the top.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "MovieRun.h"
#include "RenderTestSupport.h"
#include "render/WebThumbnailsRenderer.h"
#include "support/FrameOnScreen.h"

namespace kesta {
namespace fs = std::filesystem;
namespace {

// One cue read back from the track: its times in milliseconds, the sprite name as written there,
// still percent-encoded, and the tile's rectangle in sprite pixels.
struct ParsedCue {
  std::int64_t start_ms = 0, end_ms = 0;
  std::string sprite;
  std::int32_t x = 0, y = 0, w = 0, h = 0;
};

// Joins four groups in a row, from first on: hours, minutes, seconds and milliseconds.
// 01:02:03.004 gives ((1 * 60 + 2) * 60 + 3) * 1000 + 4 = 3723004.
std::int64_t Ms(const std::smatch& m, int first) {
  return ((std::stoll(m[first]) * 60 + std::stoll(m[first + 1])) * 60 + std::stoll(m[first + 2])) * 1000 +
         std::stoll(m[first + 3]);
}

// Reads a WebVTT thumbnail track as a web player would; fails the test on anything it cannot read.
std::vector<ParsedCue> ParseTrack(const fs::path& file) {
  const std::string track = FileBytes(file);
  EXPECT_TRUE(track.starts_with("WEBVTT\n"));
  // A cue starts with two line feeds. The lookahead leaves the feed after its last line unread,
  // because that feed is also the first of the next cue's two.
  const std::regex cue(R"(\n\n(\d+):(\d\d):(\d\d)\.(\d\d\d) --> (\d+):(\d\d):(\d\d)\.(\d\d\d)\n([^#\n]+)#xywh=(\d+),(\d+),(\d+),(\d+)(?=\n))");
  std::vector<ParsedCue> cues;
  // Index 6, the header's own line feed, where the first cue's match must begin.
  std::size_t covered = std::string("WEBVTT\n").size() - 1;
  for (auto it = std::sregex_iterator(track.begin(), track.end(), cue); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    // The iterator searches onward and would silently pass over lines it cannot read, so each
    // match must start where the last one ended.
    EXPECT_EQ(static_cast<std::size_t>(m.position(0)), covered) << "text between cues";
    covered = static_cast<std::size_t>(m.position(0) + m.length(0));
    cues.push_back({Ms(m, 1), Ms(m, 5), m[9], std::stoi(m[10]), std::stoi(m[11]), std::stoi(m[12]), std::stoi(m[13])});
  }
  // A track with no cue passes as well (6 + 1 = 7), so the caller has to check the count.
  EXPECT_EQ(covered + 1, track.size()) << "the track ends with its last cue's line";
  return cues;
}

// Both cases need more than the 8 tiles of one sheet, so a second, partly filled sprite is
// written: 12 captures leave 4 tiles for it, 13 leave 5.
TEST(WebThumbnails, CuesCoverTheMovieInOrderAndEachTileIsItsCapturesFrame) {
  const struct {
    const char* preset;
    std::int32_t rate;
    std::int64_t frames;
    std::int32_t every;
    std::size_t captures;
  } cases[] = {{"avi-mpeg4", 30, 120, 10, 12}, {"mp4", 25, 100, 9, 13}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.preset);
    const fs::path made = SharedTestMovie("track", c.preset, c.frames, c.rate);
    // The blank, the ampersand and the number sign must be escaped in addresses but stay plain in
    // file names; a bare # would start the #xywh part too early.
    const fs::path movie = MovieCopy(made, "track", "Tom & Jerry #1" + made.extension().string());
    RecordedEffects effects;
    TFileSource source;
    // Four tiles by two rows make a sheet of 8, and a size of 50 turns 320 x 240 into tiles of 160
    // x 120.
    const TSettings settings =
        SettingsWith({{"Renderer", "7"}, {"IndexLocation", "0"}, {"PicturesPerRow", "4"}, {"RowsPerPage", "2"},
                      {"ThumbSize", "50"}, {"OutputQuality", "1"}, {"FrameWidth", "320"}, {"FrameHeight", "240"}});
    const MovieRun run = RunRenderer(TFrameRenderer::CreateRenderer(kRendererWebThumbnails), source, movie, settings,
                                     c.every);
    ASSERT_EQ(run.Error, "");
    ASSERT_EQ(run.FramesDone, static_cast<std::int32_t>(c.captures));

    const fs::path folder = movie.parent_path() / "Index of Tom & Jerry #1";
    EXPECT_EQ(FileNamesIn(folder), (std::vector<std::string>{"Tom & Jerry #1_Sprite_0.jpg", "Tom & Jerry #1_Sprite_1.jpg",
                                                             "preview.html", "thumbnails.vtt"}));
    EXPECT_EQ(run.Outcome.ResultPath, folder / "preview.html");
    const std::vector<ParsedCue> cues = ParseTrack(folder / "thumbnails.vtt");
    // The loop below indexes the run's positions by cue, so a wrong count has to stop the test
    // here.
    ASSERT_EQ(cues.size(), c.captures);
    // 4000 ms in both cases: 120 frames at 30 and 100 frames at 25.
    const auto duration_ms = static_cast<std::int64_t>(c.frames * 1000 / c.rate);
    EXPECT_EQ(cues.front().start_ms, 0);
    // To the end of the last frame; a sound track may run a little longer.
    EXPECT_GE(cues.back().end_ms, duration_ms);
    EXPECT_LE(cues.back().end_ms, duration_ms + 100);
    for (std::size_t k = 0; k < cues.size(); ++k) {
      SCOPED_TRACE("cue " + std::to_string(k));
      const std::int64_t frame = FrameOnScreenAtPosition(run.Positions[k], c.rate);
      EXPECT_LT(cues[k].start_ms, cues[k].end_ms);
      // The first cue starts at 0 whatever its frame, so frame times are compared from the second
      // on. At 30 frames a second, frame 10 starts at 333.3 ms, written as 333.
      if (k > 0) {
        EXPECT_EQ(cues[k].start_ms, cues[k - 1].end_ms) << "no gap, no overlap";
        EXPECT_EQ(cues[k].start_ms, std::llround(static_cast<double>(frame) * 1000 / c.rate)) << "the capture's frame time";
      }
      const std::string sprite_name = k < 8 ? "Tom%20%26%20Jerry%20%231_Sprite_0.jpg" : "Tom%20%26%20Jerry%20%231_Sprite_1.jpg";
      EXPECT_EQ(cues[k].sprite, sprite_name);
      const Bitmap32 sprite = ReadJpeg(folder / (k < 8 ? "Tom & Jerry #1_Sprite_0.jpg" : "Tom & Jerry #1_Sprite_1.jpg"));
      // The second sheet has the full size too, though its last tiles stay empty.
      EXPECT_EQ(sprite.Width(), 4 * 160);
      EXPECT_EQ(sprite.Height(), 2 * 120);
      // Tile 5 is column 1, row 1, so x 160, y 120; tile 9 is the second of the next sheet, so x
      // 160, y 0.
      EXPECT_EQ((std::array{cues[k].x, cues[k].y, cues[k].w, cues[k].h}),
                (std::array<std::int32_t, 4>{static_cast<std::int32_t>(k % 4) * 160,
                                             static_cast<std::int32_t>(k % 8 / 4) * 120, 160, 120}));
      ASSERT_LE(cues[k].x + cues[k].w, sprite.Width());
      ASSERT_LE(cues[k].y + cues[k].h, sprite.Height());
      // The number drawn in the picture ties the tile to the same capture as the cue's time.
      EXPECT_EQ(ReadFrameNumber(Crop(sprite, cues[k].x, cues[k].y, cues[k].w, cues[k].h)), frame);
    }
    // The page shows a tile by moving the sprite by its negative offset; this is tile 5 of the
    // first sheet.
    EXPECT_NE(FileBytes(folder / "preview.html").find("background-position: -160px -120px; background-image: "
                              "url('Tom%20%26%20Jerry%20%231_Sprite_0.jpg')"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace kesta
