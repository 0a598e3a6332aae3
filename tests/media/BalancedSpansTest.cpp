#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "media/SpanLayout.h"

namespace kesta {
namespace {

// Captures at these frames of a 30 fps movie with a keyframe every `gop` frames.
struct Captures {
  std::vector<double> seconds;
  std::vector<std::optional<double>> keyframes;
};

Captures AtFrames(const std::vector<std::int64_t>& frames, std::int64_t gop) {
  Captures captures;
  for (const std::int64_t frame : frames) {
    captures.seconds.push_back(frame / 30.0);
    captures.keyframes.push_back(frame / gop * gop / 30.0);
  }
  return captures;
}

// What a decoder of captures [first, end) decodes, in seconds of the movie: it
// goes on forward from the capture before while no keyframe lies between
// them, else it starts again from the capture's keyframe. In quick look it
// decodes each keyframe it has not just decoded.
double SpanWork(const Captures& c, std::size_t first, std::size_t end, bool quick_look) {
  double work = 0;
  for (std::size_t i = first; i < end; ++i) {
    const bool goes_on = i > first && *c.keyframes[i] == *c.keyframes[i - 1] && c.seconds[i] >= c.seconds[i - 1];
    if (quick_look) {
      work += goes_on ? 0 : 1;
    } else {
      work += goes_on ? c.seconds[i] - c.seconds[i - 1] : c.seconds[i] - *c.keyframes[i];
    }
  }
  return work;
}

double SlowestSpan(const Captures& c, const std::vector<std::int32_t>& starts, bool quick_look) {
  double slowest = 0;
  for (std::size_t s = 0; s < starts.size(); ++s) {
    const std::size_t end = s + 1 < starts.size() ? static_cast<std::size_t>(starts[s + 1]) : c.seconds.size();
    slowest = std::max(slowest, SpanWork(c, static_cast<std::size_t>(starts[s]), end, quick_look));
  }
  return slowest;
}

// The least work of the slowest of at most `spans` contiguous spans, by trying every split.
double BestSlowestSpan(const Captures& c, std::size_t spans, bool quick_look) {
  const std::size_t n = c.seconds.size();
  const double none = std::numeric_limits<double>::infinity();
  // best[j][b]: the least slowest span of captures [0, b) in j spans.
  std::vector<std::vector<double>> best(spans + 1, std::vector<double>(n + 1, none));
  best[0][0] = 0;
  for (std::size_t j = 1; j <= spans; ++j) {
    for (std::size_t b = 1; b <= n; ++b) {
      for (std::size_t a = 0; a < b; ++a) {
        best[j][b] = std::min(best[j][b], std::max(best[j - 1][a], SpanWork(c, a, b, quick_look)));
      }
    }
  }
  double least = none;
  for (std::size_t j = 1; j <= spans; ++j) least = std::min(least, best[j][n]);
  return least;
}

void ExpectSpansOfTheCaptures(const std::vector<std::int32_t>& starts, std::size_t captures, std::int32_t decoders) {
  ASSERT_FALSE(starts.empty());
  EXPECT_EQ(starts.front(), 0);
  EXPECT_LE(starts.size(), static_cast<std::size_t>(decoders));
  EXPECT_TRUE(std::is_sorted(starts.begin(), starts.end()) && std::adjacent_find(starts.begin(), starts.end()) == starts.end());
  EXPECT_LT(static_cast<std::size_t>(starts.back()), captures);
}

// 50 captures every 180 frames, a keyframe every 250: equal numbers of
// captures leave one decoder far more to decode than the others.
Captures MeasuredPattern() {
  std::vector<std::int64_t> frames;
  for (std::int64_t i = 0; i < 50; ++i) frames.push_back(10 + 180 * i);
  return AtFrames(frames, 250);
}

TEST(BalancedSpansTest, TheSlowestSpanDecodesAsLittleAsTheBestSplit) {
  struct Case {
    const char* name;
    Captures captures;
    std::int32_t decoders;
    bool quick_look;
  };
  // Six captures of one keyframe, then six of a keyframe each.
  Captures quick;
  for (int i = 0; i < 12; ++i) {
    quick.seconds.push_back(i);
    quick.keyframes.push_back(i < 6 ? 0.0 : i);
  }
  const Case cases[] = {
      {"measured", MeasuredPattern(), 4, false},
      {"measured_on_three", MeasuredPattern(), 3, false},
      {"quick_look_repeats", quick, 2, true},
      {"quick_look_measured", MeasuredPattern(), 4, true},
      {"more_decoders_than_captures", AtFrames({0, 300, 600}, 250), 8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::int32_t> starts =
        BalancedSpanStarts(c.captures.seconds, c.captures.keyframes, c.quick_look, c.decoders);
    ExpectSpansOfTheCaptures(starts, c.captures.seconds.size(), c.decoders);
    const double best = BestSlowestSpan(c.captures, static_cast<std::size_t>(c.decoders), c.quick_look);
    // Within a frame per capture of the best: the split also counts each capture's conversion.
    EXPECT_LE(SlowestSpan(c.captures, starts, c.quick_look), best + 13 / 30.0) << best;
  }
  // Equal counts (13, 13, 13, 11) are a poor split of the measured pattern, so the case tells.
  const Captures measured = MeasuredPattern();
  EXPECT_GT(SlowestSpan(measured, {0, 13, 26, 39}, false), 1.1 * BestSlowestSpan(measured, 4, false));
  // Quick look: the six repeats cost one keyframe, so the first span takes more captures.
  EXPECT_EQ(SlowestSpan(quick, BalancedSpanStarts(quick.seconds, quick.keyframes, true, 2), true), 4);
}

TEST(BalancedSpansTest, SpansStartAtNewKeyframes) {
  // A capture every second, keyframes at 0, 12, 20 and 28 s: a span that began
  // inside a group would decode its start again.
  std::vector<std::int64_t> frames;
  for (std::int64_t s = 0; s < 40; ++s) frames.push_back(30 * s);
  Captures c = AtFrames(frames, 1);
  for (std::size_t i = 0; i < c.seconds.size(); ++i) {
    const double t = c.seconds[i];
    c.keyframes[i] = t >= 28 ? 28.0 : t >= 20 ? 20.0 : t >= 12 ? 12.0 : 0.0;
  }
  EXPECT_EQ(BalancedSpanStarts(c.seconds, c.keyframes, false, 4), (std::vector<std::int32_t>{0, 12, 20, 28}));
}

TEST(BalancedSpansTest, EdgeCases) {
  struct Case {
    const char* name;
    Captures captures;
    std::int32_t decoders;
    std::vector<std::int32_t> expected;
  };
  Captures unknown = AtFrames({0, 30, 60, 90, 120, 150, 180, 210, 240, 270}, 250);
  unknown.keyframes[4].reset();
  const Case cases[] = {
      {"a keyframe unknown: equal counts", unknown, 4, {0, 2, 5, 7}},
      {"no keyframes: equal counts", {unknown.seconds, {}}, 3, {0, 3, 6}},
      {"one decoder", MeasuredPattern(), 1, {0}},
      {"no decoder is one", MeasuredPattern(), 0, {0}},
      {"no captures", {}, 4, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BalancedSpanStarts(c.captures.seconds, c.captures.keyframes, false, c.decoders), c.expected);
  }
}

// The balanced spans replace the layout's when each fits in what its decoder
// holds; spans taken in turn stay where memory is short.
TEST(BalancedSpansTest, ALayoutTakesThemWhereEachSpanFitsInItsDecoder) {
  constexpr std::int64_t MiB = 1 << 20;
  constexpr std::int64_t working = 150 * MiB;
  const Captures measured = MeasuredPattern();
  const std::vector<std::int32_t> balanced = BalancedSpanStarts(measured.seconds, measured.keyframes, false, 4);
  std::int32_t longest = 0;
  for (std::size_t s = 0; s < balanced.size(); ++s) {
    longest = std::max(longest, (s + 1 < balanced.size() ? balanced[s + 1] : 50) - balanced[s]);
  }
  const std::int32_t rounds_short = (13 + longest - 2) / (longest - 1);
  // Each of four decoders holds `held` pictures of a MiB besides its work and a grab outside the plan.
  const auto memory_holding = [&](std::int64_t held) { return 4 * (working + (held + 1) * MiB); };
  // The first capture costs more alone than the two after it, which share a keyframe, together.
  const Captures lopsided = AtFrames({240, 250, 260}, 250);
  const struct {
    const char* name;
    Captures captures;
    SpanLayout layout;
    SpanLayout expected;
  } cases[] = {
      {"no limit", measured, LayOutSpans(50, 4, 0, MiB, working), {4, longest, 0, balanced}},
      {"room for the longest span", measured, LayOutSpans(50, 4, memory_holding(longest), MiB, working),
       {4, longest, memory_holding(longest) / 4, balanced}},
      // Equal spans taken in turn then, each decoder's 13 captures in rounds of one length.
      {"one picture short", measured, LayOutSpans(50, 4, memory_holding(longest - 1), MiB, working),
       {4, (13 + rounds_short - 1) / rounds_short, memory_holding(longest - 1) / 4}},
      {"fewer spans are as fast", lopsided, {4, 1, 0}, {2, 2, 0, {0, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WithBalancedSpans(c.layout, c.captures.seconds, c.captures.keyframes, false, MiB, working), c.expected);
  }
}

}  // namespace
}  // namespace kesta

namespace kesta {
namespace {

// On many cores with the movie's memory shared thin, fewer decoders that each
// hold their whole span beat more that would take short spans in turn; when
// not even half of them could, the spans taken in turn stand.
TEST(BalancedSpansTest, APlannedRunTakesFewerDecodersThatHoldTheirWholeSpans) {
  constexpr std::int64_t MiB = 1 << 20;
  constexpr std::int64_t working = 155 * MiB;
  constexpr std::int64_t picture = 320 * 240 * 4;
  std::vector<std::int64_t> every_ninth;
  for (std::int64_t frame = 0; frame < 9000; frame += 9) every_ninth.push_back(frame);
  const Captures dense = AtFrames(every_ninth, 250);
  // 2048 MiB among 15 cores: 13 decoders fit their work, but only 11 also hold a share of the 1000 pictures each.
  const SpanLayout many = LayOutPlannedSpans(dense.seconds, dense.keyframes, false, 15, 2048 * MiB, picture, working);
  EXPECT_EQ(LayOutSpans(1000, 15, 2048 * MiB, picture, working).Decoders, 13);
  EXPECT_EQ(many.Decoders, 11);
  ASSERT_EQ(many.SpanStarts.size(), 11u);
  EXPECT_LE(static_cast<std::int64_t>(many.SpanLength) * picture, 2048 * MiB / 11 - working - picture);
  // Four decoders of 64 MiB of pictures cannot hold 250 each, nor two 500: spans of one length in turn.
  const SpanLayout four = LayOutPlannedSpans(dense.seconds, dense.keyframes, false, 4, 2048 * MiB, picture, working);
  EXPECT_EQ(four, LayOutSpans(1000, 4, 2048 * MiB, picture, working));
  EXPECT_TRUE(four.SpanStarts.empty());
}

}  // namespace
}  // namespace kesta
