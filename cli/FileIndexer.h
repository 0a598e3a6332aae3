#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/ProgressDisplay.h"
#include "core/CaptureSchedule.h"

namespace kesta {

class TFileSource;

// What became of one file of the batch.
struct FileOutcome {
  std::string File;
  bool Analysed = false;    // the source holds this file's facts
  bool Scheduled = false;   // the schedule below was fixed
  CaptureSchedule Schedule;
  std::int32_t FrameTotal = 0;
  std::int32_t CaptureStep = 0;
  std::vector<std::int64_t> Positions;  // frame number of every capture taken (planned with --plan)
  std::filesystem::path OutputFolder;
  std::filesystem::path ResultPath;
  std::vector<std::filesystem::path> FilesWritten;
  std::string Error;        // why the file failed; empty when it was indexed
  bool Interrupted = false;
};

// Analyses File with Source and, unless Options ask for a plan only, indexes it.
// Every failure is caught and described in the outcome; an interrupt also marks it.
FileOutcome IndexFile(const CliOptions& options, const std::string& file, TFileSource& source,
                      ProgressDisplay& progress);

}  // namespace kesta
