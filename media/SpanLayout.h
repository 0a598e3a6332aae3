#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace kesta {

// How a movie's planned captures are shared among decoders: Decoders
// processes, each decoding contiguous spans of the captures (span s goes to
// decoder s mod Decoders) and holding at most SpanLength finished pictures
// (64 MiB of them at most, so memory does not grow with the number of
// captures). The spans start at SpanStarts, or without them every SpanLength
// captures; when every span fits at once there are exactly Decoders spans,
// otherwise every decoder has as many spans, of one length.
struct SpanLayout {
  std::int32_t Decoders = 1;
  std::int32_t SpanLength = 1;
  // Each decoder's share of the movie's memory; 0 without a limit.
  std::int64_t DecoderMemoryBytes = 0;
  // The first capture of each span, ascending from 0 (see BalancedSpanStarts).
  std::vector<std::int32_t> SpanStarts = {};

  friend bool operator==(const SpanLayout&, const SpanLayout&) = default;
};

// What a decoder of the movie is expected to hold besides its finished
// pictures: its program, the demuxer and the decoder's reference pictures.
std::int64_t DecoderWorkingBytes(std::int64_t picture_pixels);

// The layout for `captures` pictures of picture_bytes each, on `cores` cores,
// within memory_bytes for all decoders together (0: no limit). More decoders
// than cores, an eighth of the captures or the memory allows are never started; one decoder
// always is, with all the memory.
SpanLayout LayOutSpans(std::int32_t captures, std::int32_t cores, std::int64_t memory_bytes,
                       std::int64_t picture_bytes, std::int64_t working_bytes);

// Where each span of the captures starts (capture indices, ascending, the
// first 0; empty without captures) when they are split into at most
// `decoders` contiguous spans whose decoding takes as equally long as can be.
// seconds are the captures' times in capture order, keyframes the start of
// the keyframe each is decoded from (TMediaDetector::KeyframeTimes). A
// capture costs the time decoded to reach it: from the previous capture when
// both lie after the same keyframe in one span, else from its keyframe; in
// quick look, one decoded keyframe for each new keyframe. Without every
// keyframe, the spans hold equal numbers of captures.
std::vector<std::int32_t> BalancedSpanStarts(const std::vector<double>& seconds,
                                             const std::vector<std::optional<double>>& keyframes, bool quick_look,
                                             std::int32_t decoders);

// The layout LayOutSpans gave, with the spans of BalancedSpanStarts instead,
// one per decoder (fewer decoders when fewer spans are as fast), when each
// span's pictures fit in what a decoder holds at once; as it was otherwise.
SpanLayout WithBalancedSpans(SpanLayout layout, const std::vector<double>& seconds,
                             const std::vector<std::optional<double>>& keyframes, bool quick_look,
                             std::int64_t picture_bytes, std::int64_t working_bytes);

// The layout of a planned run on `cores` cores within memory_bytes: balanced
// spans on the most decoders, from those LayOutSpans allows down to half of
// them, whose spans each fit in their decoder at once (more decoders that
// must take shorter spans in turn would each start again from a keyframe
// and wait for the writers); LayOutSpans' layout when none do.
SpanLayout LayOutPlannedSpans(const std::vector<double>& seconds, const std::vector<std::optional<double>>& keyframes,
                              bool quick_look, std::int32_t cores, std::int64_t memory_bytes,
                              std::int64_t picture_bytes, std::int64_t working_bytes);

}  // namespace kesta
