#pragma once

#include <QtGlobal>

#include <deque>
#include <utility>

namespace kesta {

// What one transfer of the HTTP client may take. Besides the stall time-out
// (no data for a while), a transfer has a deadline or a minimum pace, so a
// server that trickles a byte now and then cannot hold a check or a download.
struct TransferLimits {
  qint64 max_bytes;
  // The transfer must have ended this long after it began; 0: no deadline.
  int deadline_ms;
  // When above zero: in every window of window_ms since the transfer began
  // (the connection and the head included), at least window_bytes of the body
  // must arrive. A fast start buys no slow end.
  qint64 window_bytes = 0;
  int window_ms = 0;
  // When not negative: the body is exactly this long (the signed size of a
  // release). An announced length that differs is refused, and so is a byte
  // beyond it, before it is handed on.
  qint64 expected_bytes = -1;
};

// The version file and the signature: small, so 60 s in all.
inline constexpr TransferLimits kVersionFileLimits{64 * 1024, 60000};
inline constexpr TransferLimits kSignatureLimits{4 * 1024, 60000};
// The program: at least 16 KiB/s over every 30 s, for as long as it needs.
inline constexpr TransferLimits kProgramLimits{qint64{512} * 1024 * 1024, 0, 30 * 16 * 1024, 30000};

// Watches a transfer's deadline and pace from the body bytes it has received
// at points in time, told in order.
class TransferPace {
public:
  explicit TransferPace(const TransferLimits& limits) : limits_(limits) {}

  // True when a transfer that began elapsed_ms ago and has received bytes so
  // far has run out of time or fallen below its pace.
  bool Overdue(qint64 elapsed_ms, qint64 bytes);

private:
  TransferLimits limits_;
  // (elapsed ms, bytes) as told, back to the newest one at or before the window's start.
  std::deque<std::pair<qint64, qint64>> samples_{{0, 0}};
};

}  // namespace kesta
