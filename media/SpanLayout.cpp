#include "media/SpanLayout.h"

#include <algorithm>
#include <cstddef>

namespace kesta {
namespace {

// Finished pictures one decoder holds for the writers at most, whatever the
// memory and the number of captures: enough for the decoders of later spans
// to go on while the earlier ones' pictures are written (about 200 pictures
// of 320x240), and little enough that the memory a run holds stops growing
// with the number of captures early.
constexpr std::int64_t kHeldPictureBytes = std::int64_t{64} << 20;
// A decoder costs a start and an analysis of the movie: each is given this many captures at least.
constexpr std::int32_t kCapturesPerDecoder = 8;
constexpr std::int64_t kProgramBytes = std::int64_t{96} << 20;
// A decoder holds up to 16 reference pictures and a few in flight, at 1.5 bytes a pixel (4:2:0).
constexpr std::int64_t kHeldPictures = 20;

// Converting and scaling a capture's picture costs about as much as decoding
// three frames at 25 or 30 frames a second, and every capture pays it.
constexpr double kConversionSeconds = 0.1;
// Quick look decodes one keyframe per new keyframe; any positive unit serves.
constexpr double kKeyframeCost = 1.0;

// What each capture costs when it opens a span (decoded from its keyframe)
// and when it follows the capture before it in the same span.
struct CaptureCosts {
  std::vector<double> opening;
  std::vector<double> following;
  std::vector<double> following_before;  // the sum of following over the captures before each
  std::vector<bool> new_keyframe;        // its keyframe is not the one of the capture before

  // The cost of the span of captures first .. last.
  double Span(std::size_t first, std::size_t last) const {
    return opening[first] + following_before[last + 1] - following_before[first + 1];
  }
};

CaptureCosts CostsOf(const std::vector<double>& seconds, const std::vector<double>& keyframes, bool quick_look) {
  const std::size_t n = seconds.size();
  CaptureCosts costs{std::vector<double>(n), std::vector<double>(n), std::vector<double>(n + 1), std::vector<bool>(n)};
  for (std::size_t i = 0; i < n; ++i) {
    costs.opening[i] = quick_look ? kKeyframeCost : std::max(0.0, seconds[i] - keyframes[i]) + kConversionSeconds;
    costs.new_keyframe[i] = i == 0 || keyframes[i] != keyframes[i - 1];
    // A decoder goes on forward from the capture before only when no keyframe lies between them.
    const bool goes_on = !costs.new_keyframe[i] && seconds[i] >= seconds[i - 1];
    if (!goes_on) {
      costs.following[i] = costs.opening[i];
    } else {
      costs.following[i] = quick_look ? 0.0 : seconds[i] - seconds[i - 1] + kConversionSeconds;
    }
    costs.following_before[i + 1] = costs.following_before[i] + costs.following[i];
  }
  return costs;
}

// The starts of spans that each take captures while they cost at most `cap`,
// from the left, one capture at least. A span that starts later costs no
// more than one that starts earlier and ends at the same capture, so filling
// each as far as it goes gives the fewest spans under any cap. at_keyframes:
// a span that would end inside a keyframe's group ends where the group began,
// when that is inside the span.
std::vector<std::int32_t> FillSpans(const CaptureCosts& costs, double cap, bool at_keyframes) {
  std::vector<std::int32_t> starts{0};
  std::size_t first = 0;
  std::size_t group = 0;  // the latest capture of the span that opens a keyframe's group
  for (std::size_t i = 1; i < costs.opening.size(); ++i) {
    if (costs.Span(first, i) <= cap) {
      if (costs.new_keyframe[i]) group = i;
      continue;
    }
    first = at_keyframes && !costs.new_keyframe[i] && group > first ? group : i;
    // Captures first .. i that cost more than the cap together end a span of their own before i.
    if (first < i && costs.Span(first, i) > cap) {
      starts.push_back(static_cast<std::int32_t>(first));
      first = i;
    }
    starts.push_back(static_cast<std::int32_t>(first));
    group = costs.new_keyframe[i] ? i : first;
  }
  return starts;
}

// The least cap under which `spans` spans filled from the left hold every
// capture, to a billionth: no span costs less than its dearest capture opening
// it, and one span holds them all.
double LeastCap(const CaptureCosts& costs, std::size_t spans) {
  const std::size_t n = costs.opening.size();
  double low = *std::max_element(costs.opening.begin(), costs.opening.end());
  double high = costs.Span(0, n - 1);
  if (FillSpans(costs, low, false).size() <= spans) return low;
  for (int step = 0; step < 60 && high - low > 1e-9 * high; ++step) {
    const double middle = (low + high) / 2;
    (FillSpans(costs, middle, false).size() <= spans ? high : low) = middle;
  }
  return high;
}

// The finished pictures a decoder with this much memory (0: no limit) may hold besides its work.
std::int64_t HeldPictures(std::int64_t decoder_memory_bytes, std::int64_t picture_bytes, std::int64_t working_bytes) {
  // Room is left for the picture of a grab outside the plan.
  const std::int64_t room =
      decoder_memory_bytes > 0 ? decoder_memory_bytes - working_bytes - picture_bytes : kHeldPictureBytes;
  return std::min(room, kHeldPictureBytes) / picture_bytes;
}

std::vector<std::int32_t> EqualCounts(std::size_t captures, std::size_t spans) {
  std::vector<std::int32_t> starts;
  for (std::size_t s = 0; s < spans; ++s) starts.push_back(static_cast<std::int32_t>(s * captures / spans));
  return starts;
}

}  // namespace

std::vector<std::int32_t> BalancedSpanStarts(const std::vector<double>& seconds,
                                             const std::vector<std::optional<double>>& keyframes, bool quick_look,
                                             std::int32_t decoders) {
  const std::size_t n = seconds.size();
  if (n == 0) return {};
  const std::size_t spans = std::min(n, static_cast<std::size_t>(std::max(decoders, 1)));
  std::vector<double> known;
  for (const std::optional<double>& keyframe : keyframes) {
    if (!keyframe) break;
    known.push_back(*keyframe);
  }
  if (known.size() != n) return EqualCounts(n, spans);
  const CaptureCosts costs = CostsOf(seconds, known, quick_look);
  const double cap = LeastCap(costs, spans);
  // Of the splits as fast, one cut where the keyframe changes decodes less in
  // all: a cut inside a group makes the next span decode the group's start again.
  if (std::vector<std::int32_t> aligned = FillSpans(costs, cap, true); aligned.size() <= spans) return aligned;
  return FillSpans(costs, cap, false);
}

SpanLayout WithBalancedSpans(SpanLayout layout, const std::vector<double>& seconds,
                             const std::vector<std::optional<double>>& keyframes, bool quick_look,
                             std::int64_t picture_bytes, std::int64_t working_bytes) {
  std::vector<std::int32_t> starts = BalancedSpanStarts(seconds, keyframes, quick_look, layout.Decoders);
  if (starts.empty()) return layout;
  std::int32_t longest = 0;
  for (std::size_t s = 0; s < starts.size(); ++s) {
    const std::int32_t end = s + 1 < starts.size() ? starts[s + 1] : static_cast<std::int32_t>(seconds.size());
    longest = std::max(longest, end - starts[s]);
  }
  // A decoder that cannot hold its whole span would wait for the writers while the others idle.
  if (longest > HeldPictures(layout.DecoderMemoryBytes, std::max<std::int64_t>(picture_bytes, 1), working_bytes)) {
    return layout;
  }
  layout.Decoders = static_cast<std::int32_t>(starts.size());
  layout.SpanLength = longest;
  layout.SpanStarts = std::move(starts);
  return layout;
}

SpanLayout LayOutPlannedSpans(const std::vector<double>& seconds, const std::vector<std::optional<double>>& keyframes,
                              bool quick_look, std::int32_t cores, std::int64_t memory_bytes,
                              std::int64_t picture_bytes, std::int64_t working_bytes) {
  const auto captures = static_cast<std::int32_t>(seconds.size());
  const SpanLayout equal = LayOutSpans(captures, cores, memory_bytes, picture_bytes, working_bytes);
  for (std::int32_t decoders = equal.Decoders; decoders >= (equal.Decoders + 1) / 2; --decoders) {
    const SpanLayout balanced =
        WithBalancedSpans(LayOutSpans(captures, decoders, memory_bytes, picture_bytes, working_bytes), seconds,
                          keyframes, quick_look, picture_bytes, working_bytes);
    if (!balanced.SpanStarts.empty()) return balanced;
  }
  return equal;
}

std::int64_t DecoderWorkingBytes(std::int64_t picture_pixels) {
  return kProgramBytes + kHeldPictures * picture_pixels * 3 / 2;
}

SpanLayout LayOutSpans(std::int32_t captures, std::int32_t cores, std::int64_t memory_bytes,
                       std::int64_t picture_bytes, std::int64_t working_bytes) {
  captures = std::max(captures, 1);
  picture_bytes = std::max<std::int64_t>(picture_bytes, 1);
  std::int32_t decoders = std::clamp(cores, 1, (captures + kCapturesPerDecoder - 1) / kCapturesPerDecoder);
  // Fewer decoders until each has room for its working memory, one held
  // picture and the picture of a grab outside the plan.
  while (memory_bytes > 0 && decoders > 1 && memory_bytes / decoders < working_bytes + 2 * picture_bytes) --decoders;
  SpanLayout layout;
  layout.Decoders = decoders;
  layout.DecoderMemoryBytes = memory_bytes > 0 ? memory_bytes / decoders : 0;
  const std::int32_t whole_share = (captures + decoders - 1) / decoders;
  const std::int64_t longest =
      std::clamp<std::int64_t>(HeldPictures(layout.DecoderMemoryBytes, picture_bytes, working_bytes), 1, whole_share);
  // Spans taken in turn are of one length, so every decoder has as many and none is left alone at the end.
  const std::int64_t rounds = (whole_share + longest - 1) / longest;
  layout.SpanLength = static_cast<std::int32_t>((whole_share + rounds - 1) / rounds);
  return layout;
}

}  // namespace kesta
