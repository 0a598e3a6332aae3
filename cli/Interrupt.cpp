#include "cli/Interrupt.h"

#include <csignal>

namespace kesta {
namespace {

volatile std::sig_atomic_t interrupt_requested = 0;

void OnInterrupt(int) {
  interrupt_requested = 1;
  std::signal(SIGINT, SIG_DFL);
}

}  // namespace

void InstallInterruptHandler() { std::signal(SIGINT, OnInterrupt); }

bool InterruptRequested() { return interrupt_requested != 0; }

}  // namespace kesta
