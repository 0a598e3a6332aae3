#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/CaptureSchedule.h"
#include "render/FrameCapture.h"
#include "render/WriteLog.h"

namespace kesta {

// What became of one movie. Both fronts build what they show from it alone;
// each part is filled once, where it happens (the job, or the driver's run).
struct IndexOutcome {
  std::string File;         // as the front named it
  bool Analysed = false;    // the source holds this movie's facts
  bool Scheduled = false;   // the schedule below was fixed
  CaptureSchedule Schedule;
  // The schedule the settings asked for did not fit the movie: it runs every 5 percent.
  bool FellBack = false;
  // Seconds between two captures as the settings asked for them (see FitSchedule).
  double AskedInterval = 0;
  // Captures are at the keyframes nearest their times (quick look), not at the planned frames.
  bool QuickLook = false;
  std::int32_t FrameTotal = 0;  // captures planned
  std::int64_t CaptureStep = 0;
  std::int32_t FramesDone = 0;  // planned captures gone through
  // One record per capture kept, in order: planned position and frame, the
  // frame captured and its time, or why it was not captured. A capture that
  // would show a picture captured before is not kept, nor (when asked) one
  // that stayed blank.
  std::vector<CaptureRecord> Captures;
  // Captures left out because their picture was captured already.
  std::int32_t RepeatsLeftOut = 0;
  // Captures that stayed blank after the blank-frame search, and how many of them were left out.
  std::int32_t StayedBlank = 0;
  std::int32_t BlankLeftOut = 0;
  // Distinct pictures handed to the output: the kept captures that have a picture.
  std::int32_t PicturesCaptured = 0;
  // Where the run's files are: the result folder after a finished run, else StoppedFolder.
  std::filesystem::path OutputFolder;
  std::filesystem::path ResultPath;
  // The folder a stopped or failed run kept its pages in ("Index of movie
  // (stopped)"); the earlier result stays untouched. Empty after a finished run.
  std::filesystem::path StoppedFolder;
  // Every file written, where it is now, and every file that could not be written.
  std::vector<std::filesystem::path> FilesWritten;
  std::vector<WriteFailure> WriteFailures;
  std::int32_t PicturesTried = 0;  // pictures written or failed
  // The front stopped the run between two frames.
  bool Stopped = false;
  // The folder name the movie's own name gives, before a claim changed it.
  std::string WantedFolderName;
  // What the user should know though the movie was indexed: the movie could be
  // read only in part, a capture shows another frame than planned, or captures
  // could not be grabbed; empty when nothing.
  std::string Warning;
  // Why the movie failed, "N of M pictures could not be written: <first reason>"
  // included; empty when it was indexed (or only stopped).
  std::string Error;
};

}  // namespace kesta
