#include "update/TransferLimits.h"

namespace kesta {

bool TransferOverdue(const TransferLimits& limits, qint64 elapsed_ms, qint64 bytes) {
  if (elapsed_ms < limits.deadline_ms) {
    return false;
  }
  // bytes / seconds < rate, kept in whole numbers.
  return limits.min_average_bytes_per_second <= 0 || bytes * 1000 < limits.min_average_bytes_per_second * elapsed_ms;
}

}  // namespace kesta
