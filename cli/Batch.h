#pragma once

#include <iosfwd>

#include "cli/CommandLine.h"
#include "cli/ProgressDisplay.h"

namespace kesta {

// Exit statuses of kesta-cli.
enum ExitStatus : int { kExitIndexed = 0, kExitFailed = 1, kExitUsage = 2, kExitInterrupted = 130 };

// Indexes (or, with --plan, analyses) every file in order. A file that fails
// is named on Err with the reason and the batch goes on; an interrupt stops it
// after the current frame. Out gets one line per result, the plans, or the
// JSON report. Returns the exit status.
int RunBatch(const CliOptions& options, std::ostream& out, std::ostream& err, ProgressDisplay::Style style);

}  // namespace kesta
