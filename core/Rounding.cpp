#include "core/Rounding.h"

#include <cmath>
#include <limits>

namespace kesta {

std::int64_t Round(double value) {
  // Values beyond the 64-bit range (a file claiming an absurd length) saturate
  // instead of overflowing the conversion; NaN counts as 0.
  if (std::isnan(value)) return 0;
  if (value >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (value <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  // nearbyint follows the current rounding mode, which is to-nearest-even
  // unless someone changed it; do the tie-breaking explicitly instead.
  const double floor = std::floor(value);
  const double diff = value - floor;
  double result = floor;
  if (diff > 0.5) {
    result = floor + 1.0;
  } else if (diff == 0.5) {
    result = std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
  }
  return static_cast<std::int64_t>(result);
}

}  // namespace kesta
