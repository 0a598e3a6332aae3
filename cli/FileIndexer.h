#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/ProgressDisplay.h"
#include "render/IndexJob.h"

namespace kesta {

class TFileSource;
class OutputFolderClaims;

// What became of one file of the batch: the job's outcome and what only the command line records.
struct FileOutcome : IndexOutcome {
  // Only planned (--plan): the captures hold the planned positions and frames, nothing was captured.
  bool PlanOnly = false;
  bool SkipBlankFrames = false;    // captures may have moved off blank frames
  std::vector<std::string> Notes;  // what the user should know though the file was indexed
  bool Interrupted = false;
};

// The turn of a movie of the batch to claim its output folder, so the
// folders are those of a run one by one while movies side by side analyse
// and decode at once: Wait before the claim, Claimed once it is made (after
// the first frame) or the movie ends without one.
struct FolderTurn {
  std::function<void()> Wait;
  std::function<void()> Claimed;
};

// Analyses File (number Index of the batch) with Source and, unless Options ask
// for a plan only, indexes it into a folder that Claims gives no other movie of
// the batch, in its Turn. Every failure, an image that could not be written
// included, is described in the outcome; an interrupt stops the run between
// two frames and also marks it.
FileOutcome IndexFile(const CliOptions& options, std::int32_t index, const std::string& file, TFileSource& source,
                      OutputFolderClaims& claims, ProgressDisplay& progress, const FolderTurn& turn);

}  // namespace kesta
