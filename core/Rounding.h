#pragma once

#include <cstdint>

namespace kesta {

// Round to the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
// Every place that rounds a floating-point value goes through this one helper.
// Out-of-range values saturate to the 64-bit limits; NaN gives 0.
std::int64_t Round(double value);

}  // namespace kesta
