#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "media/FileSource.h"
#include "support/KeyframeProbe.h"
#include "support/TrapMovies.h"
#include "tools/TestMovie.h"

namespace kesta {
namespace {

namespace fs = std::filesystem;
using testing::FrameAt;
using testing::NearestKeyframe;
using testing::PlayedStarts;
using testing::ProbedFrame;
using testing::ProbedKeyframes;
using testing::ProbedTimes;
using testing::TrapMovie;
using testing::TrapMovies;

// Forward through the movie, back over the joins and to the start, each
// capture is the frame a player shows at its time: its picture, its place
// among the pictures and its start; the movie's length and frame count are
// those of its pictures, and none is called damaged.
TEST(TimelineTrapsTest, EveryCaptureIsTheFramePlayedAtItsTime) {
  for (const TrapMovie& trap : TrapMovies()) {
    SCOPED_TRACE(trap.name);
    const fs::path movie = trap.make();
    ASSERT_TRUE(fs::exists(movie)) << "ffmpeg failed";
    const std::vector<double> raw = ProbedTimes(movie);
    ASSERT_GE(raw.size(), 2u) << "ffprobe failed";
    ASSERT_TRUE(trap.is_trap(movie, raw)) << "the movie has no trap";
    const std::vector<double> starts = PlayedStarts(raw);
    // A movie that starts late shows the source frames from its first picture on.
    std::function<std::int64_t(std::size_t)> number = trap.number;
    TFileSource source;
    source.SetFileName(movie);
    ASSERT_GT(source.FrameWidth(), 0);
    if (!number) {
      Bitmap32 first;
      ASSERT_TRUE(source.GrabBitmapAt(source.FrameWidth(), source.FrameHeight(), first, 0));
      const std::int64_t offset = ReadFrameNumber(first);
      ASSERT_GE(offset, 0);
      number = [offset](std::size_t i) { return (offset + static_cast<std::int64_t>(i)) % 150; };
    }
    const double spacing = starts.back() - starts[starts.size() - 2];
    const double span = starts.back() + spacing;
    EXPECT_NEAR(source.FileInfo().DurationInSeconds(), span, spacing * 1.01);
    EXPECT_EQ(source.Facts().MovieFrameCount, static_cast<std::int64_t>(starts.size()));

    std::vector<double> times;
    for (double t = 0; t < span; t += span / 37) times.push_back(t);
    for (const double f : {0.9, 0.1, 0.55, 0.0, 0.76}) times.push_back(span * f);
    for (std::size_t i = 1; i < starts.size(); i += 17) times.push_back(starts[i] + 1e-3);
    for (const double t : times) {
      SCOPED_TRACE(t);
      const std::size_t expected = FrameAt(starts, t);
      Bitmap32 picture;
      ASSERT_TRUE(source.GrabBitmapAt(source.FrameWidth(), source.FrameHeight(), picture, t));
      EXPECT_EQ(ReadFrameNumber(picture), number(expected));
      const std::optional<ShownFrame> shown = source.LastShownFrame();
      ASSERT_TRUE(shown.has_value());
      EXPECT_EQ(shown->index, static_cast<std::int64_t>(expected));
      EXPECT_NEAR(shown->start, starts[expected], 1e-3);
      EXPECT_FALSE(shown->past_readable_end);
    }
  }
}

// Quick look on the same movies: every grab gives a picture, the keyframe
// nearest the frame on screen (by ffprobe's key flags, on the times a player
// plays), and names it and its start.
TEST(TimelineTrapsTest, QuickLookNamesTheKeyframePlayedNearestItsTime) {
  for (const TrapMovie& trap : TrapMovies()) {
    SCOPED_TRACE(trap.name);
    const fs::path movie = trap.make();
    const std::vector<double> starts = PlayedStarts(ProbedTimes(movie));
    const std::vector<bool> keys = ProbedKeyframes(movie);
    ASSERT_EQ(keys.size(), starts.size()) << "ffprobe failed";
    std::vector<ProbedFrame> frames;
    for (std::size_t i = 0; i < starts.size(); ++i) frames.push_back({starts[i], keys[i]});
    TFileSource source;
    source.SetQuickLook(true);
    source.SetFileName(movie);
    ASSERT_GT(source.FrameWidth(), 0);
    std::function<std::int64_t(std::size_t)> number = trap.number;
    if (!number) {
      // The first picture, read exactly: it need not be a keyframe.
      TFileSource exact;
      exact.SetFileName(movie);
      Bitmap32 first;
      ASSERT_TRUE(exact.GrabBitmapAt(exact.FrameWidth(), exact.FrameHeight(), first, 0));
      const std::int64_t offset = ReadFrameNumber(first);
      number = [offset](std::size_t i) { return (offset + static_cast<std::int64_t>(i)) % 150; };
    }
    const double span = starts.back() + (starts.back() - starts[starts.size() - 2]);
    for (double t = 0; t < span; t += span / 23) {
      SCOPED_TRACE(t);
      const std::int64_t expected = NearestKeyframe(frames, t);
      Bitmap32 picture;
      ASSERT_TRUE(source.GrabBitmapAt(source.FrameWidth(), source.FrameHeight(), picture, t));
      EXPECT_EQ(ReadFrameNumber(picture), number(static_cast<std::size_t>(expected)));
      const std::optional<ShownFrame> shown = source.LastShownFrame();
      ASSERT_TRUE(shown.has_value());
      EXPECT_EQ(shown->index, expected);
      EXPECT_NEAR(shown->start, starts[static_cast<std::size_t>(expected)], 1e-3);
    }
  }
}

}  // namespace
}  // namespace kesta
