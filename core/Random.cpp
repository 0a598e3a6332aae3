/*
 * Wraps a 64-bit Mersenne Twister whose state advances with the draws, so equal seeds and equal
 * calls repeat a sequence.
 */
#include "core/Random.h"

#include <chrono>

namespace kesta {

RandomGenerator RandomGenerator::FromClock() {
  const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
  return RandomGenerator(static_cast<std::uint64_t>(ticks));
}

std::int32_t RandomGenerator::Below(std::int32_t bound) {
  // The distribution needs an upper limit of at least 0.
  if (bound < 1) return 0;
  std::uniform_int_distribution<std::int32_t> distribution(0, bound - 1);
  return distribution(engine_);
}

}  // namespace kesta
