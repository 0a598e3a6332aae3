#pragma once

#include <cstdint>
#include <vector>

#include "graphics/Kernel.h"

namespace kesta {

// Weights are fixed point with this many fraction bits; each output's weights sum to exactly 1.
inline constexpr int kWeightBits = 14;

// How every output sample of one axis is made from the source samples of that axis: output i
// is the sum over k < Taps of Weights[i * Taps + k] times source sample First[i] + k. Every
// window lies inside the source; samples beyond the edges count as the edge sample.
struct AxisWeights {
  std::int32_t Taps = 0;
  std::vector<std::int32_t> First;
  std::vector<std::int16_t> Weights;
};

// The weights for stretching source_length samples onto target_length samples. The kernel is
// read from a table of 32 values per unit, linearly interpolated, and widened by the reduction
// factor when shrinking. Taps is rounded up to a multiple of tap_multiple where the source is
// long enough, the added weights being 0.
AxisWeights BuildAxisWeights(std::int32_t source_length, std::int32_t target_length, const TCustomKernel& kernel,
                             std::int32_t tap_multiple);

}  // namespace kesta
