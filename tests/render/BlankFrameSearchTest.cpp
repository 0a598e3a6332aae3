#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <vector>

#include "render/BlankFrameSearch.h"

namespace kesta {
namespace {

// A movie of `count` frames, blank inside the given stretches, that records every grab.
struct FakeMovie {
  std::int64_t count = 200;
  std::vector<std::pair<std::int64_t, std::int64_t>> blank;  // [first, end)
  // The last index that can be read; a grab beyond it repeats this frame and says so.
  std::int64_t readable_end = INT64_MAX;
  std::vector<std::int64_t> grabs;

  bool IsBlank(std::int64_t index) const {
    for (const auto& [first, end] : blank) {
      if (index >= first && index < end) return true;
    }
    return false;
  }

  std::optional<GrabbedFrame> Grab(std::int64_t index) {
    grabs.push_back(index);
    if (index < 0 || index >= count) return std::nullopt;
    GrabbedFrame frame{Bitmap32(16, 12, 0xFF000000u), ShownFrame{std::min(index, readable_end), 0, index > readable_end}};
    frame.Blank = IsBlank(frame.Shown.index);
    if (!frame.Blank) {
      for (std::int32_t x = 0; x < 8; ++x) {
        for (std::int32_t y = 0; y < 12; ++y) frame.Picture.SetPixel(x, y, 0xFFFFFFFFu);
      }
    }
    return frame;
  }
};

std::optional<std::int64_t> Found(FakeMovie& movie, std::int64_t blank, BlankSearchReach reach) {
  const std::optional<GrabbedFrame> found =
      NearestNonBlankFrame(ShownFrame{blank, 0, false}, reach, [&movie](std::int64_t i) { return movie.Grab(i); });
  if (!found) return std::nullopt;
  EXPECT_EQ(found->Picture.Pixel(0, 0), 0xFFFFFFFFu) << "the picture is the frame found";
  return found->Shown.index;
}

TEST(BlankFrameSearch, TheNearestFrameThatIsNotBlankWithinReachWins) {
  const struct {
    const char* name;
    std::int64_t first, end;  // the blank stretch
    std::int64_t blank;
    BlankSearchReach reach;
    std::optional<std::int64_t> expected;
  } cases[] = {
      {"ahead is nearer", 45, 55, 50, {60, 60}, 55},
      {"behind is nearer", 48, 60, 50, {30, 30}, 47},
      {"equal distance: the later frame", 47, 54, 50, {30, 30}, 54},
      {"everything within reach is blank", 0, 100, 50, {10, 10}, std::nullopt},
      {"ahead within reach only", 40, 60, 50, {5, 20}, 60},
      {"behind within reach only", 40, 60, 50, {20, 5}, 39},
      {"reach ends one short of both ends", 40, 60, 50, {10, 9}, std::nullopt},
      {"reach exactly to the end", 40, 60, 50, {10, 10}, 60},
      {"no reach", 50, 51, 50, {0, 0}, std::nullopt},
      {"blank up to the movie's last frame", 150, 200, 190, {100, 100}, 149},
  };
  // The stretch excludes its end. For 45 to 55 around 50, frame 55 is 5 ahead and 44 is 6 behind,
  // so 55 wins. For 47 to 54, frames 54 and 46 are both 4 away and the later one is taken.
  for (const auto& c : cases) {
    FakeMovie movie;
    movie.blank = {{c.first, c.end}};
    EXPECT_EQ(Found(movie, c.blank, c.reach), c.expected) << c.name;
    // Reading outside the reach is wrong even when the result is right, since those frames belong
    // to the neighbouring captures.
    for (const std::int64_t grab : movie.grabs) {
      EXPECT_TRUE(grab >= c.blank - c.reach.Back && grab <= c.blank + c.reach.Ahead) << c.name << ": grab " << grab;
    }
  }
}

TEST(BlankFrameSearch, LooksAheadThenReadsTheWindowBehindForwardOnce) {
  FakeMovie movie;
  movie.blank = {{44, 58}};
  // Frame 58 is 8 ahead, so only the frames 1 to 7 back can beat it. All seven are read, because a
  // later one in the window would be nearer than 43.
  EXPECT_EQ(Found(movie, 50, {20, 20}), 43);
  // Ahead 51..58 until the first frame that is not blank, then behind only
  // what is nearer than 58, from its far end forward.
  EXPECT_EQ(movie.grabs, (std::vector<std::int64_t>{51, 52, 53, 54, 55, 56, 57, 58, 43, 44, 45, 46, 47, 48, 49}));
}

TEST(BlankFrameSearch, ALongReachBehindIsReadNearestStretchFirst) {
  FakeMovie movie;
  movie.count = 5000;
  movie.blank = {{900, 4000}};
  // Behind: 1..64, then 65..192, then 193..448 frames back, each forward; 899 is 201 back.
  EXPECT_EQ(Found(movie, 1100, {1000, 300}), 899);
  // The 300 frames ahead are all blank, so they are read first and in full. The stretches behind
  // then double in length, 64, 128 and 256 frames, and the search ends with the one that holds
  // 899.
  std::vector<std::int64_t> expected;
  for (std::int64_t i = 1101; i <= 1400; ++i) expected.push_back(i);
  for (const auto& [near, far] : {std::pair{1, 64}, std::pair{65, 192}, std::pair{193, 448}}) {
    for (std::int64_t d = far; d >= near; --d) expected.push_back(1100 - d);
  }
  EXPECT_EQ(movie.grabs, expected);
  // Nothing within reach: every frame of it is read once.
  movie.grabs.clear();
  EXPECT_EQ(Found(movie, 2000, {900, 900}), std::nullopt);
  // 900 frames on each side, all inside the blank stretch; a larger number would mean that some
  // were read twice.
  EXPECT_EQ(movie.grabs.size(), 1800u);
}

TEST(BlankFrameSearch, FramesPastTheReadableEndAreNotTaken) {
  FakeMovie movie;
  movie.blank = {{90, 100}};
  movie.readable_end = 99;  // frame 100 cannot be read: grabs there repeat 99
  // Frame 100 lies outside the blank stretch, but a grab there shows 99 again, so it must not
  // count as found. Behind, a reach of 3 ends at 92, which is still blank.
  EXPECT_EQ(Found(movie, 95, {3, 30}), std::nullopt);
  movie.grabs.clear();
  // With a reach of 6 the search gets back to 89, the last frame before the stretch.
  EXPECT_EQ(Found(movie, 95, {6, 30}), 89);
}

TEST(BlankFrameSearch, ReachIsLessThanHalfWayToTheNeighboursOrToTheMovieEnds) {
  const struct {
    const char* name;
    std::int64_t index;
    std::optional<std::int64_t> previous, next;
    std::int64_t last;
    BlankSearchReach expected;
  } cases[] = {
      {"a lone capture reaches both ends", 1000, std::nullopt, std::nullopt, 5000, {1000, 4000}},
      {"neighbours 100 away", 100, 0, 200, 5000, {49, 49}},
      {"neighbours a minute away at 30", 3000, 1200, 4800, 9000, {899, 899}},
      {"neighbours 10 and 30 away", 100, 90, 130, 5000, {4, 14}},
      {"neighbours 2 away meet nowhere", 100, 98, 102, 5000, {0, 0}},
      {"adjacent neighbours", 100, 99, 101, 5000, {0, 0}},
      {"the first capture reaches the start", 10, std::nullopt, 100, 5000, {10, 44}},
      {"the last capture reaches the end", 995, 900, std::nullopt, 1000, {47, 5}},
  };
  for (const auto& c : cases) {
    // Towards a neighbour the reach is (distance - 1) / 2, rounded down: 100 gives 49, 10 gives 4,
    // and 2 gives 0. Two neighbouring captures can therefore never settle on the same frame.
    // Without a neighbour it runs to the movie's first or last frame, as in 1000 - 995 = 5.
    EXPECT_EQ(BlankSearchReachOf(c.index, c.previous, c.next, c.last), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace kesta
