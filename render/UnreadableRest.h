#pragma once

#include <string>

#include "core/Error.h"

namespace kesta {

// The pictures of a movie end before a capture's time though the movie claims
// to go on (a cut file, a read error): the captures from there on would only
// repeat the last readable picture.
class UnreadableRest : public Error {
public:
  // readable_seconds: the start of the last picture that could be read.
  explicit UnreadableRest(double readable_seconds);
};

}  // namespace kesta
