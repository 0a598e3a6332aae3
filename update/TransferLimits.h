#pragma once

#include <QtGlobal>

namespace kesta {

// What one transfer of the HTTP client may take. Besides the stall time-out
// (no data for a while), a transfer has an overall deadline, so a server that
// trickles a byte now and then cannot hold a check or a download forever.
struct TransferLimits {
  qint64 max_bytes;
  // The transfer must have ended this long after it began ...
  int deadline_ms;
  // ... unless this is above zero and the transfer has averaged at least this
  // many bytes per second since it began; then it may go on at that pace.
  qint64 min_average_bytes_per_second = 0;
};

// The version file and the signature: small, so 60 s in all.
inline constexpr TransferLimits kVersionFileLimits{64 * 1024, 60000};
inline constexpr TransferLimits kSignatureLimits{4 * 1024, 60000};
// The program: 60 s, then at least 16 KiB/s on average for as long as it needs.
inline constexpr TransferLimits kProgramLimits{qint64{512} * 1024 * 1024, 60000, 16 * 1024};

// True when a transfer that began elapsed_ms ago and has received bytes so far
// has run out of time under limits.
bool TransferOverdue(const TransferLimits& limits, qint64 elapsed_ms, qint64 bytes);

}  // namespace kesta
