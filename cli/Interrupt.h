#pragma once

#include "core/Error.h"

namespace kesta {

// Ctrl+C, SIGTERM and SIGHUP ask the batch to stop after the current frame: the
// first signal only sets a flag that the run checks between frames; a second
// one ends the process at once, after removing the temporary file being written.
void InstallInterruptHandler();
bool InterruptRequested();
// 128 + the number of the signal that stopped the batch (130 for Ctrl+C, 143 for SIGTERM).
int InterruptExitStatus();

// Thrown between two frames once an interrupt was requested.
class Interrupted : public Error {
public:
  Interrupted() : Error("Interrupted") {}
};

}  // namespace kesta
