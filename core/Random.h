#pragma once

#include <cstdint>
#include <random>

namespace kesta {

// The pseudo-random generator of the capture schedule: seedable for tests,
// seeded from the clock by the program at start.
class RandomGenerator {
public:
  explicit RandomGenerator(std::uint64_t seed) : engine_(seed) {}
  static RandomGenerator FromClock();

  // A number drawn uniformly from 0 to Bound - 1; 0 when Bound is below 1.
  std::int32_t Below(std::int32_t bound);

private:
  std::mt19937_64 engine_;
};

}  // namespace kesta
