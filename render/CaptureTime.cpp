/*
 * Formats a capture's start time, in seconds, as clock text.
 */
#include "render/CaptureTime.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <fmt/format.h>

namespace kesta {

std::string CaptureTimeText(const CaptureRecord& capture) {
  const double start = capture.Captured ? capture.Captured->start : capture.Planned.start;
  // A start below zero counts as 0, so no field turns negative.
  const auto seconds = static_cast<std::int64_t>(std::floor(std::max(0.0, start)));
  return fmt::format("{:02}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

}  // namespace kesta
