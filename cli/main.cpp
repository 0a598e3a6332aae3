/*
 * Carries a run from the arguments to the exit status. Options and the movie list are completed
 * first, so bad usage ends before any other work. After that a catalogue comes before a report
 * merge, and a batch run is what remains; the one chosen supplies the exit status.
 */
#include <cstdio>
#include <iostream>

#ifdef _WIN32
#include <io.h>
#define KESTA_ISATTY _isatty
#define KESTA_FILENO _fileno
#else
#include <unistd.h>
#define KESTA_ISATTY isatty
#define KESTA_FILENO fileno
#endif

#include "cli/Batch.h"
#include "cli/Catalogue.h"
#include "cli/Interrupt.h"
#include "cli/ReportMerge.h"
#include "cli/UsageError.h"
#include "cli/WorkList.h"
#include "core/Platform.h"
#include "media/FFmpegLog.h"

int main(int argc, char** argv) {
  using namespace kesta;
  std::optional<CliOptions> options;
  try {
    options = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), std::cout);
    if (options) CompleteFileList(options->Archive, std::cin, options->Files);
  } catch (const UsageError& error) {
    std::cerr << "kesta-cli: " << error.what() << "\nRun kesta-cli --help to see the options.\n";
    return kExitUsage;
  }
  if (!options) return kExitIndexed;  // --help or --version answered
  if (!options->Archive.Catalogue.empty()) return WriteCatalogue(options->Archive.Catalogue, options->Files, std::cout, std::cerr);
  if (!options->Archive.MergeReports.empty()) return MergeReports(options->Archive.MergeReports, options->Files, std::cout, std::cerr);

  // Reached only on the way to a batch: catalogues and report merges return above without this
  // handler or the log routing.
  InstallInterruptHandler();
  RouteFFmpegLogToDebugTrace();  // FFmpeg's own lines reach the terminal only with KESTA_DEBUG

  ProgressDisplay::Style style = ProgressDisplay::Style::Lines;
  // Quiet and plan runs win over the terminal test. That test asks about stderr, so redirecting
  // stdout alone does not turn the bar off.
  if (options->Quiet || options->Plan) {
    style = ProgressDisplay::Style::Quiet;
  } else if (KESTA_ISATTY(KESTA_FILENO(stderr))) {
    style = ProgressDisplay::Style::Bar;
  }
  return RunBatch(*options, std::cout, std::cerr, style, TerminalColumns());
}
