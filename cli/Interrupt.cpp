/*
 * Keeps one process-wide value, the number of the first stop signal, which the handler sets,
 * InterruptRequested polls and InterruptExitStatus turns into the exit code.
 */
#include "cli/Interrupt.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "core/AtomicFileWriter.h"

namespace kesta {
namespace {

// Zero means no signal yet; this is a type that a signal handler may write.
volatile std::sig_atomic_t stopping_signal = 0;

void EndAtOnce(int signal_number) {
  const char* temporary = TemporaryInFlight();
#ifdef _WIN32
  if (temporary != nullptr) std::remove(temporary);
  // _Exit runs no destructors or atexit functions, so the temporary file is removed beforehand.
  std::_Exit(128 + signal_number);
#else
  if (temporary != nullptr) unlink(temporary);  // unlink and _exit are safe in a signal handler
  _exit(128 + signal_number);
#endif
}

void OnStopSignal(int signal_number) {
  if (stopping_signal != 0) EndAtOnce(signal_number);
  stopping_signal = signal_number;
#ifdef _WIN32
  std::signal(signal_number, OnStopSignal);  // Windows resets the handler before calling it
#endif
}

}  // namespace

void InstallInterruptHandler() {
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
#ifdef SIGHUP
  std::signal(SIGHUP, OnStopSignal);
#endif
}

bool InterruptRequested() { return stopping_signal != 0; }

int InterruptExitStatus() { return 128 + (stopping_signal != 0 ? stopping_signal : SIGINT); }

}  // namespace kesta
