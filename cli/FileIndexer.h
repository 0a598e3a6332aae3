#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/ProgressDisplay.h"
#include "media/MediaDetector.h"
#include "render/IndexJob.h"

namespace kesta {

class TFileSource;
class OutputFolderClaims;

// A capture that moved off a blank frame: its number and the blank frame it left.
struct MovedCapture {
  std::int32_t Capture = 0;
  ShownFrame Blank;
};

// What became of one file of the batch: the job's outcome and what only the command line records.
struct FileOutcome : IndexOutcome {
  std::vector<std::int64_t> Positions;  // frame number of every capture taken (planned with --plan)
  std::vector<ShownFrame> Frames;       // the movie's own frame of each of those captures
  bool SkipBlankFrames = false;         // captures may have moved off blank frames
  std::vector<MovedCapture> Moved;      // those that did
  std::vector<std::filesystem::path> FilesWritten;
  std::vector<std::string> Notes;  // what the user should know though the file was indexed
  bool Interrupted = false;
};

// Analyses File (number Index of the batch) with Source and, unless Options ask
// for a plan only, indexes it into a folder that Claims gives no other movie of
// the batch. Every failure, an image that could not be written included, is
// caught and described in the outcome; an interrupt also marks it. Claimed is
// called once the file's output folder is claimed (after its first frame), or
// when it ends without one.
FileOutcome IndexFile(const CliOptions& options, std::int32_t index, const std::string& file, TFileSource& source,
                      OutputFolderClaims& claims, ProgressDisplay& progress, const std::function<void()>& claimed);

}  // namespace kesta
