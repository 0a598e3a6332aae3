#include "media/SpanLayout.h"

#include <algorithm>

namespace kesta {
namespace {

// Finished pictures held for the writers without a memory limit.
constexpr std::int64_t kUnlimitedPictureBytes = std::int64_t{512} << 20;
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
  std::int32_t decoders = std::clamp(cores, 1, captures);
  const std::int64_t picture_room = memory_bytes > 0 ? memory_bytes : kUnlimitedPictureBytes + working_bytes * decoders;
  // Fewer decoders until each has room for its working memory, one held
  // picture and the picture of a grab outside the plan.
  while (decoders > 1 && picture_room / decoders < working_bytes + 2 * picture_bytes) --decoders;
  SpanLayout layout;
  layout.Decoders = decoders;
  layout.DecoderMemoryBytes = memory_bytes > 0 ? memory_bytes / decoders : 0;
  const std::int64_t held = std::max<std::int64_t>(picture_room / decoders - working_bytes - picture_bytes, picture_bytes);
  layout.Slots = static_cast<std::int32_t>(std::clamp<std::int64_t>(held / picture_bytes, 1, captures));
  return layout;
}

}  // namespace kesta
