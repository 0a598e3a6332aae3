#pragma once

#include <cstdint>
#include <iosfwd>

#include "cli/CommandLine.h"
#include "cli/ProgressDisplay.h"

namespace kesta {

// Exit statuses of kesta-cli: 0 every movie done (with or without a warning),
// 1 some movies failed, each named with its reason (the task did its work:
// running it again gives the same until the movie or its folder is mended),
// 2 a bad option or value, 3 the task failed (a report line or a result
// record could not be written, the list changed): running it again may succeed. A batch stopped by signal N ends
// with 128 + N (InterruptExitStatus).
enum ExitStatus : int { kExitIndexed = 0, kExitFailed = 1, kExitUsage = 2, kExitTaskFailed = 3 };

// Indexes (or, with --plan, analyses) every file, up to Options.Jobs at a time,
// in command-line order. A file that fails is named on Err with the reason and
// the batch goes on; an interrupt stops every running file after its current
// frame and starts no other. Results and reports come out in command-line order. Out gets one line per result, the plans, or the
// JSON report. Columns is the terminal's width for the progress bar. Returns the exit status.
int RunBatch(const CliOptions& options, std::ostream& out, std::ostream& err, ProgressDisplay::Style style,
             std::int32_t columns);

}  // namespace kesta
