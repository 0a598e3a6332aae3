#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace kesta::testing {

// How a body run in a child process ended.
struct ChildOutcome {
  bool Exited = false;         // ended by returning, not by a signal
  int ExitCode = -1;           // 0 when the body returned normally
  int Signal = 0;              // the signal that ended it (SIGALRM: the deadline passed)
  std::int64_t MemoryGrowthKiB = 0;  // peak resident memory above the parent's at the fork
  std::string Describe() const;
  bool Clean() const { return Exited && ExitCode == 0; }
};

// Exit code of a body that threw.
inline constexpr int kChildThrew = 3;

// Runs Body in a forked child that SIGALRM ends after Deadline and, outside
// AddressSanitizer builds (whose shadow memory needs the address space), whose
// address space is limited to MemoryLimitMiB above the parent's. A child
// leaves through _exit, so no test state runs twice; leaks are not checked
// there, since the parent's threads make the leak checker unreliable.
ChildOutcome RunInChild(const std::function<void()>& body, std::chrono::seconds deadline,
                        std::int64_t memory_limit_mib);

}  // namespace kesta::testing
