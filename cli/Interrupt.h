#pragma once

#include "core/Error.h"

namespace kesta {

// Ctrl+C asks the batch to stop after the current frame: the first SIGINT only
// sets a flag that the run checks between frames; a second one ends the
// process at once, as it would without the handler.
void InstallInterruptHandler();
bool InterruptRequested();

// Thrown between two frames once an interrupt was requested.
class Interrupted : public Error {
public:
  Interrupted() : Error("Interrupted") {}
};

}  // namespace kesta
