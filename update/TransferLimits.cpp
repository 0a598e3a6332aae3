#include "update/TransferLimits.h"

namespace kesta {

bool TransferPace::Overdue(qint64 elapsed_ms, qint64 bytes) {
  if (limits_.deadline_ms > 0 && elapsed_ms >= limits_.deadline_ms) {
    return true;
  }
  if (limits_.window_ms <= 0 || limits_.window_bytes <= 0) {
    return false;
  }
  samples_.emplace_back(elapsed_ms, bytes);
  const qint64 window_start = elapsed_ms - limits_.window_ms;
  if (window_start < 0) {
    return false;
  }
  while (samples_.size() > 1 && samples_[1].first <= window_start) {
    samples_.pop_front();
  }
  // The front sample lies at or just before the window's start.
  return bytes - samples_.front().second < limits_.window_bytes;
}

}  // namespace kesta
