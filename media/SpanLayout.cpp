#include "media/SpanLayout.h"

#include <algorithm>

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

}  // namespace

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
  const std::int64_t room = memory_bytes > 0 ? layout.DecoderMemoryBytes - working_bytes - picture_bytes : kHeldPictureBytes;
  const std::int64_t held = std::min(room, kHeldPictureBytes);
  const std::int32_t whole_share = (captures + decoders - 1) / decoders;
  const std::int64_t longest = std::clamp<std::int64_t>(held / picture_bytes, 1, whole_share);
  // Spans taken in turn are of one length, so every decoder has as many and none is left alone at the end.
  const std::int64_t rounds = (whole_share + longest - 1) / longest;
  layout.SpanLength = static_cast<std::int32_t>((whole_share + rounds - 1) / rounds);
  return layout;
}

}  // namespace kesta
