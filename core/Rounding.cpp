#include "core/Rounding.h"

#include <cmath>

namespace kesta {

std::int64_t Round(double value) {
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
