/*
 * Turns a continuous kernel into fixed-point weights for one axis. BuildAxisWeights tabulates the
 * kernel, settles one tap count for all outputs, then places a window of source samples for each
 * output, gathers table weights into it, and normalises and rounds them. Both lengths and the tap
 * multiple must be positive, as they serve as divisors and clamp bounds.
 */
#include "graphics/ResampleWeights.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kesta {
namespace {

constexpr int kTableResolution = 32;

// The kernel sampled at every 1/32 from -Width to +Width, read with linear interpolation.
class SampledKernel {
public:
  explicit SampledKernel(const TCustomKernel& kernel) : width_(kernel.Width()) {
    // A width of 3 gives 192 + 2 = 194 values. Index 192 is x = 3 itself; the one after it keeps
    // index + 1 inside the table should position round up to 192.
    const auto count = static_cast<std::size_t>(std::ceil(2 * width_ * kTableResolution)) + 2;
    values_.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      values_[i] = kernel.Filter(static_cast<double>(i) / kTableResolution - width_);
    }
  }

  double Width() const { return width_; }

  double operator()(double x) const {
    if (x <= -width_ || x >= width_) return 0;
    const double position = (x + width_) * kTableResolution;
    const auto index = static_cast<std::size_t>(position);
    const double fraction = position - static_cast<double>(index);
    return values_[index] + (values_[index + 1] - values_[index]) * fraction;
  }

private:
  double width_;
  std::vector<double> values_;
};

std::int16_t ToFixed(double weight) {
  const double scaled = std::round(weight * (1 << kWeightBits));
  return static_cast<std::int16_t>(std::clamp(scaled, double{std::numeric_limits<std::int16_t>::min()},
                                              double{std::numeric_limits<std::int16_t>::max()}));
}

}  // namespace

AxisWeights BuildAxisWeights(std::int32_t source_length, std::int32_t target_length, const TCustomKernel& kernel,
                             std::int32_t tap_multiple) {
  const SampledKernel table(kernel);
  const double scale = static_cast<double>(source_length) / target_length;
  const double stretch = std::max(scale, 1.0);  // reducing widens the kernel
  const double support = table.Width() * stretch;

  // The window starts at floor(center - support), up to a sample before the kernel does, hence the
  // + 1: support 6 takes 13 taps.
  const auto span = static_cast<std::int32_t>(std::ceil(2 * support)) + 1;
  std::int32_t taps = std::min(span, source_length);
  // For a multiple of 4, 13 taps become 16, but a source of 14 samples keeps 13, so callers must
  // test Taps before relying on the multiple.
  if (taps % tap_multiple != 0 && taps + tap_multiple - taps % tap_multiple <= source_length) {
    taps += tap_multiple - taps % tap_multiple;
  }

  AxisWeights axis;
  axis.Taps = taps;
  axis.First.resize(static_cast<std::size_t>(target_length));
  axis.Weights.assign(static_cast<std::size_t>(target_length) * static_cast<std::size_t>(taps), 0);
  std::vector<double> weights(static_cast<std::size_t>(taps));

  for (std::int32_t i = 0; i < target_length; ++i) {
    // Lines up sample centres, not edges: from 4 samples to 2, output 0 is centred at 0.5, midway
    // between sources 0 and 1.
    const double center = (i + 0.5) * scale - 0.5;
    const auto low = static_cast<std::int32_t>(std::floor(center - support));
    const auto high = static_cast<std::int32_t>(std::ceil(center + support));
    const std::int32_t first = std::clamp(low, 0, source_length - taps);
    std::fill(weights.begin(), weights.end(), 0.0);
    double sum = 0;
    for (std::int32_t j = low; j <= high; ++j) {
      const double weight = table((j - center) / stretch);
      if (weight == 0) continue;
      // Positions outside the source fall on the edge sample, so several j can share one slot and
      // their weights must add up.
      const std::int32_t sample = std::clamp(j, 0, source_length - 1);
      weights[static_cast<std::size_t>(std::clamp(sample - first, 0, taps - 1))] += weight;
      sum += weight;
    }
    if (sum == 0) {  // no sample under the kernel: take the nearest one
      const auto nearest = std::clamp(static_cast<std::int32_t>(std::lround(center)), 0, source_length - 1);
      weights[static_cast<std::size_t>(std::clamp(nearest - first, 0, taps - 1))] = sum = 1;
    }

    // Quantise so that the fixed-point weights sum to exactly 1 (a flat picture stays flat):
    // the rounding remainder goes to the largest weight.
    const auto out = axis.Weights.begin() + static_cast<std::ptrdiff_t>(i) * taps;
    std::int32_t total = 0;
    for (std::int32_t k = 0; k < taps; ++k) {
      // Three weights of 1/3 each round to 5461 and total 16383; the first of them then becomes
      // 5462.
      out[k] = ToFixed(weights[static_cast<std::size_t>(k)] / sum);
      total += out[k];
    }
    const auto largest = std::max_element(out, out + taps);
    *largest = static_cast<std::int16_t>(*largest + ((1 << kWeightBits) - total));
    axis.First[static_cast<std::size_t>(i)] = first;
  }
  return axis;
}

}  // namespace kesta
