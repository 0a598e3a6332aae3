/*
 * Forks the test process, runs a callback in the child under a time limit and, without
 * AddressSanitizer, an address-space limit, then turns the wait status into a ChildOutcome. The
 * parent's memory sizes are read before the fork because the child's limit and the reported growth
 * are both measured against them. The parent blocks until the child ends.
 */
#include "support/ChildProcess.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <fstream>

#if defined(__SANITIZE_ADDRESS__)
#define KESTA_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTA_TEST_ASAN 1
#endif
#endif


namespace kesta::testing {
namespace {

// Resident and virtual size of this process in KiB, from /proc.
void OwnMemoryKiB(std::int64_t& resident, std::int64_t& virtual_size) {
  std::ifstream status("/proc/self/status");
  std::string key;
  resident = virtual_size = 0;
  while (status >> key) {
    if (key == "VmRSS:") status >> resident;
    if (key == "VmSize:") status >> virtual_size;
  }
}

}  // namespace

std::string ChildOutcome::Describe() const {
  if (!Exited) {
    return Signal == SIGALRM ? std::string("did not finish before its deadline")
                             : "ended by signal " + std::to_string(Signal);
  }
  if (ExitCode == kChildThrew) return "threw an exception";
  return "exited with " + std::to_string(ExitCode);
}

ChildOutcome RunInChild(const std::function<void()>& body, std::chrono::seconds deadline,
                        std::int64_t memory_limit_mib) {
  std::int64_t resident = 0;
  std::int64_t virtual_size = 0;
  OwnMemoryKiB(resident, virtual_size);
  // Empties the stdio buffers before the fork; otherwise the child would inherit pending output
  // and its own fflush would print it a second time.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
#if !defined(KESTA_TEST_ASAN)
    // Works in KiB until the last factor makes bytes: a limit of 64 MiB adds 65536 KiB to the
    // parent's virtual size.
    const rlim_t limit = static_cast<rlim_t>(virtual_size + memory_limit_mib * 1024) * 1024;
    const rlimit address_space{limit, limit};
    ::setrlimit(RLIMIT_AS, &address_space);
#else
    static_cast<void>(memory_limit_mib);
#endif
    ::alarm(static_cast<unsigned>(deadline.count()));
    int code = 0;
    try {
      body();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "child threw: %s\n", error.what());
      code = kChildThrew;
    } catch (...) {
      code = kChildThrew;
    }
    std::fflush(nullptr);
    ::_exit(code);
  }
  ChildOutcome outcome;
  int status = 0;
  rusage usage{};
  // A failed fork or wait returns the default outcome, which Clean() rejects.
  if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid) return outcome;
  outcome.Exited = WIFEXITED(status);
  outcome.ExitCode = outcome.Exited ? WEXITSTATUS(status) : -1;
  outcome.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  // Linux gives ru_maxrss in KiB, the unit of VmRSS, so the two subtract directly.
  outcome.MemoryGrowthKiB = usage.ru_maxrss - resident;
  return outcome;
}

}  // namespace kesta::testing
