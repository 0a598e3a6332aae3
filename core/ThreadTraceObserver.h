#pragma once

#include "core/Platform.h"

namespace kesta {

// Installs an observer of the debug traces sent from the calling thread only
// (besides the sink) and returns the previous one; empty removes it. Several
// movies indexed at once each hear their own traces this way.
DebugTraceSink SetThreadTraceObserver(DebugTraceSink observer);

}  // namespace kesta
