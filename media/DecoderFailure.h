#pragma once

#include <cstdint>
#include <string>

#include "core/Error.h"

namespace kesta {

// The decoder of a movie could not go on: it crashed, ran out of memory or
// took longer than the movie may. The movie fails with this message; the
// batch goes on.
class DecoderFailure : public Error {
public:
  using Error::Error;
};

inline DecoderFailure DecoderCrashed() { return DecoderFailure("the decoder crashed"); }
inline DecoderFailure DecoderOutOfMemory() { return DecoderFailure("the decoder ran out of memory"); }
inline DecoderFailure DecoderTookTooLong(std::int64_t seconds) {
  return DecoderFailure("the decoder took longer than " + std::to_string(seconds) + " s");
}

}  // namespace kesta
