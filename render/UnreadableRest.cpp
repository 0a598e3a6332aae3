/*
 * Builds the error's message from the start of the last readable picture, dropping the clock
 * text's last dot and whatever follows it.
 */
#include "render/UnreadableRest.h"

#include "media/ClockParts.h"

namespace kesta {
namespace {

std::string ReadableUpToText(double seconds) {
  ClockParts clock = ClockOf(seconds, 1);
  clock.frames = 0;
  const std::string text = ClockText(clock);
  return "The movie could be read only up to " + text.substr(0, text.rfind('.'));
}

}  // namespace

UnreadableRest::UnreadableRest(double readable_seconds) : Error(ReadableUpToText(readable_seconds)) {}

}  // namespace kesta
