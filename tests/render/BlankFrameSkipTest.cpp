#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "MovieRun.h"
#include "RenderTestSupport.h"
#include "graphics/BlankPicture.h"
#include "render/FileRenderer.h"
#include "render/HTMLRenderer.h"
#include "support/FrameOnScreen.h"
#include "support/MovieFolder.h"

namespace kesta {
namespace fs = std::filesystem;
namespace {

struct BlankMovie {
  const char* name;
  const char* preset;
  std::int32_t rate_num, rate_den;
  std::int64_t frames;
  std::vector<TestMovieOptions::FlatStretch> flats;
  std::int32_t every;     // positions (30 a second) or seconds between two captures
  CaptureUnit unit;
  std::int32_t captures;  // how many the schedule makes

  double Rate() const { return static_cast<double>(rate_num) / rate_den; }
  bool IsBlank(std::int64_t frame) const {
    return std::ranges::any_of(flats, [frame](const auto& f) { return frame >= f.first && frame < f.end; });
  }
  fs::path Make() const {
    TestMovieOptions options = TestMoviePreset(preset);
    options.width = 320;
    options.height = 240;
    options.rate_numerator = rate_num;
    options.rate_denominator = rate_den;
    options.frame_count = frames;
    options.keyframe_interval = 12;
    options.flat_stretches = flats;
    return testing::MovieFolder::Shared().Movie(std::string("blank_") + name, options);
  }
};

// Black fades, a white flash and a long one-colour card placed where an every-20
// schedule lands; the card is longer than any capture may move. The "long"
// movie has black stretches of 4 to 12 seconds between captures 5 seconds
// apart: frame 125 goes 26 back to 99, 250 goes 56 back to 194 (310, 60
// ahead, is farther), 500 goes 61 back to 439, and 625 stays black, as black
// runs from 440 to the end.
const BlankMovie kMovies[] = {
    {"pal", "avi-mpeg4", 25, 1, 200, {{14, 24, 16}, {48, 52, 235}, {95, 140, 90}}, 20, kUnitFrame, 12},
    {"ntsc", "mp4", 30000, 1001, 240, {{15, 25, 16}, {55, 62, 235}, {95, 150, 60}}, 20, kUnitFrame, 12},
    {"long", "avi-mpeg4", 25, 1, 750, {{100, 190, 16}, {195, 310, 16}, {440, 750, 16}}, 5, kUnitSecond, 6},
};

// The frame each capture should show, worked out from the planned frames: a
// blank one goes to the nearest frame that is not blank, less than half the
// way to the previous capture's frame and the next one's planned frame (the
// first and the last reach to the movie's ends); at equal distance the later frame.
std::vector<std::int64_t> ExpectedFrames(const BlankMovie& movie, const std::vector<std::int64_t>& planned) {
  std::vector<std::int64_t> used;
  for (std::size_t k = 0; k < planned.size(); ++k) {
    const std::int64_t f = planned[k];
    std::int64_t back = f;
    std::int64_t ahead = movie.frames - 1 - f;
    if (!used.empty()) back = std::min(back, (f - used.back() - 1) / 2);
    if (k + 1 < planned.size()) ahead = std::min(ahead, (planned[k + 1] - f - 1) / 2);
    std::int64_t chosen = f;
    for (std::int64_t d = 1; movie.IsBlank(f) && d <= std::max(back, ahead); ++d) {
      if (d <= ahead && !movie.IsBlank(f + d)) {
        chosen = f + d;
        break;
      }
      if (d <= back && !movie.IsBlank(f - d)) {
        chosen = f - d;
        break;
      }
    }
    used.push_back(chosen);
  }
  return used;
}

// Capture numbers are zero-filled to the width of the run's last one.
std::string CaptureName(std::int32_t k, std::int32_t total) {
  return "show" + std::string(total > 10 && k < 10 ? "0" : "") + std::to_string(k) + ".jpg";
}

TEST(BlankFrameSkip, EveryBlankCaptureMovesToTheNearestRealFrameAndThePictureIsThatFrame) {
  for (const BlankMovie& m : kMovies) {
    SCOPED_TRACE(m.name);
    const fs::path movie = MovieCopy(m.Make(), std::string("skip_") + m.name, "show" + m.Make().extension().string());
    RecordedEffects effects;
    TFileSource source;
    const TSettings settings = SettingsWith({{"IndexLocation", "0"}, {"OutputQuality", "1"}, {"FrameWidth", "320"},
                                             {"FrameHeight", "240"}, {"SkipBlankFrames", "1"}});
    const MovieRun run = RunRenderer(std::make_unique<TFileRenderer>(), source, movie, settings, m.every, {}, m.unit);
    ASSERT_EQ(run.Error, "");
    ASSERT_EQ(run.FramesDone, m.captures);

    std::vector<std::int64_t> planned;
    for (const std::int64_t position : run.Positions) planned.push_back(FrameOnScreenAtPosition(position, m.Rate()));
    const std::vector<std::int64_t> expected = ExpectedFrames(m, planned);
    std::int32_t moved = 0, stayed_blank = 0;
    for (std::int32_t k = 0; k < run.FramesDone; ++k) {
      SCOPED_TRACE("capture " + std::to_string(k));
      EXPECT_EQ(run.Captured[k].index, expected[k]);
      EXPECT_NEAR(run.Captured[k].start, static_cast<double>(expected[k]) * m.rate_den / m.rate_num, 1e-3);
      EXPECT_EQ(run.Moved[k], expected[k] != planned[k]);
      EXPECT_EQ(run.Kept[k], m.IsBlank(expected[k]));
      moved += expected[k] != planned[k] ? 1 : 0;
      const Bitmap32 picture = ReadJpeg(movie.parent_path() / "Index of show" / CaptureName(k, m.captures));
      if (m.IsBlank(expected[k])) {
        ++stayed_blank;
        EXPECT_TRUE(IsBlankPicture(picture));
      } else {
        EXPECT_EQ(ReadFrameNumber(picture), expected[k]);
      }
    }
    // The movies are made so that the schedule meets blank frames it must leave and some it cannot.
    EXPECT_GE(moved, 3);
    EXPECT_GE(stayed_blank, 1);
    EXPECT_EQ(effects.Traces, std::vector<std::string>{});
  }
}

// With LeaveOutBlankFrames the captures that stay blank after the search are
// not written; the files of the others are numbered without a gap and the
// outcome counts the ones left out.
TEST(BlankFrameSkip, CapturesThatStayBlankCanBeLeftOut) {
  const BlankMovie& m = kMovies[2];
  const fs::path movie = MovieCopy(m.Make(), "skip_leave_out", "show.avi");
  TFileSource source;
  const TSettings settings = SettingsWith({{"IndexLocation", "0"}, {"OutputQuality", "1"}, {"FrameWidth", "320"},
                                           {"FrameHeight", "240"}, {"SkipBlankFrames", "1"},
                                           {"LeaveOutBlankFrames", "1"}});
  const MovieRun run = RunRenderer(std::make_unique<TFileRenderer>(), source, movie, settings, m.every, {}, m.unit);
  ASSERT_EQ(run.Error, "");
  std::vector<std::int64_t> planned;
  for (std::int32_t k = 0; k < m.captures; ++k) planned.push_back(FrameOnScreenAtPosition(150 * k, m.Rate()));
  std::vector<std::int64_t> kept;
  for (const std::int64_t frame : ExpectedFrames(m, planned)) {
    if (!m.IsBlank(frame)) kept.push_back(frame);
  }
  ASSERT_LT(kept.size(), planned.size());
  const auto left_out = static_cast<std::int32_t>(planned.size() - kept.size());
  EXPECT_EQ(run.Outcome.StayedBlank, left_out);
  EXPECT_EQ(run.Outcome.BlankLeftOut, left_out);
  ASSERT_EQ(run.Outcome.FilesWritten.size(), kept.size());
  for (std::size_t k = 0; k < kept.size(); ++k) {
    EXPECT_EQ(run.Captured[k].index, kept[k]) << k;
    const fs::path file = movie.parent_path() / "Index of show" / ("show" + std::to_string(k) + ".jpg");
    EXPECT_EQ(ReadFrameNumber(ReadJpeg(file)), kept[k]) << k;
  }
}

TEST(BlankFrameSkip, WithoutTheOptionEveryCaptureIsThePlannedFrameBlankOrNot) {
  const BlankMovie& m = kMovies[0];
  const fs::path movie = MovieCopy(m.Make(), "skip_off", "show.avi");
  RecordedEffects effects;
  TFileSource source;
  const TSettings settings = SettingsWith({{"IndexLocation", "0"}, {"OutputQuality", "1"}, {"FrameWidth", "320"},
                                           {"FrameHeight", "240"}});
  const MovieRun run = RunRenderer(std::make_unique<TFileRenderer>(), source, movie, settings, 20);
  ASSERT_EQ(run.Error, "");
  ASSERT_EQ(run.FramesDone, 12);
  std::int32_t blank = 0;
  for (std::int32_t k = 0; k < run.FramesDone; ++k) {
    const std::int64_t planned = FrameOnScreenAtPosition(run.Positions[k], m.Rate());
    EXPECT_EQ(run.Captured[k].index, planned) << k;
    EXPECT_FALSE(run.Moved[k]) << k;
    const Bitmap32 picture = ReadJpeg(movie.parent_path() / "Index of show" / CaptureName(k, m.captures));
    EXPECT_EQ(IsBlankPicture(picture), m.IsBlank(planned)) << k;
    blank += m.IsBlank(planned) ? 1 : 0;
  }
  EXPECT_GE(blank, 4);
}

TEST(BlankFrameSkip, TheIndexPageSaysWhichCapturesMovedAndWhichStayedBlank) {
  const BlankMovie& m = kMovies[0];
  const fs::path movie = MovieCopy(m.Make(), "skip_page", "show.avi");
  RecordedEffects effects;
  TFileSource source;
  const TSettings settings = SettingsWith({{"IndexLocation", "0"}, {"SkipBlankFrames", "1"}});
  const MovieRun run = RunRenderer(TFrameRenderer::CreateRenderer(kRendererHTMLIndexPage), source, movie, settings, 20);
  ASSERT_EQ(run.Error, "");
  std::vector<std::int64_t> planned;
  for (const std::int64_t position : run.Positions) planned.push_back(FrameOnScreenAtPosition(position, m.Rate()));
  const std::vector<std::int64_t> expected = ExpectedFrames(m, planned);
  const std::vector<std::string>& lines = run.Renderer<THTMLRenderer>().Lines();
  std::int32_t notes = 0;
  for (std::size_t k = 0; k < planned.size(); ++k) {
    // The title is the capture's time, then the note.
    const std::string note = m.IsBlank(expected[k])
                                 ? " - Frame " + std::to_string(expected[k]) +
                                       " stays blank: no frame within reach is not blank\""
                                 : " - Frame " + std::to_string(expected[k]) + " in place of blank frame " +
                                       std::to_string(planned[k]) + "\"";
    const bool noted = std::ranges::any_of(lines, [&](const std::string& line) { return line.find(note) != std::string::npos; });
    EXPECT_EQ(noted, expected[k] != planned[k] || m.IsBlank(expected[k])) << k;
    notes += noted ? 1 : 0;
  }
  EXPECT_EQ(std::ranges::count_if(lines, [](const std::string& line) { return line.find(" - Frame ") != std::string::npos; }),
            notes);
}

}  // namespace
}  // namespace kesta
