#pragma once

#include <cstdint>

namespace kesta {

// How a movie's planned captures are shared among decoders: Decoders
// processes, each decoding contiguous spans of SpanLength captures (span s
// goes to decoder s mod Decoders) and holding at most SpanLength finished
// pictures (64 MiB of them at most, so memory does not grow with the number
// of captures). When every span fits at once there are exactly Decoders
// spans; otherwise every decoder has as many spans, of one length.
struct SpanLayout {
  std::int32_t Decoders = 1;
  std::int32_t SpanLength = 1;
  // Each decoder's share of the movie's memory; 0 without a limit.
  std::int64_t DecoderMemoryBytes = 0;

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

}  // namespace kesta
