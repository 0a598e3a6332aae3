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

// Analyses File (number Index of the batch) with Source and, unless Options ask
// for a plan only, indexes it into a folder that Claims gives no other movie of
// the batch. Every failure, an image that could not be written included, is
// described in the outcome; an interrupt stops the run between two frames and
// also marks it. Claimed is called once the file's output folder is claimed
// (after its first frame), or when it ends without one.
FileOutcome IndexFile(const CliOptions& options, std::int32_t index, const std::string& file, TFileSource& source,
                      OutputFolderClaims& claims, ProgressDisplay& progress, const std::function<void()>& claimed);

}  // namespace kesta
