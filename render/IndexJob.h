#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/CaptureSchedule.h"
#include "core/Settings.h"
#include "graphics/CaptionFont.h"
#include "render/FrameCapture.h"
#include "render/WriteLog.h"

namespace kesta {

class OutputFolderClaims;
class TFileInfo;
class TFileSource;
class TKestaFrameRenderer;

// The per-movie changes a front asks for; the job applies them to its own copy
// of the settings, never to a dialog.
struct MovieOverrides {
  // Frames at the movie's shown size (the "Default" resolution template; kesta-cli
  // unless a size is given).
  bool ShownSize = false;
};

// What the front gives the job besides the movie and the settings.
struct IndexJobSetup {
  TCaptionFont Font;
  // Gives two movies of one batch folders of their own; not owned, may be null.
  OutputFolderClaims* Claims = nullptr;
  // The folder the output folder goes into, instead of the settings' place; empty for none.
  std::filesystem::path CustomFolder;
};

// What became of one movie. Both fronts build what they show from it alone.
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
  std::int32_t FrameTotal = 0;
  std::int64_t CaptureStep = 0;
  std::int32_t FramesDone = 0;
  // One record per capture done: planned position and frame, the frame captured and its time.
  std::vector<CaptureRecord> Captures;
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
  // read only in part, or a capture shows another frame than planned; empty when nothing.
  std::string Warning;
  // Why the movie failed, "N of M pictures could not be written: <first reason>"
  // included; empty when it was indexed (or only stopped).
  std::string Error;
};

// One movie from file name to outcome: opens the movie once (one graph serves the
// facts and the frames), applies the per-movie overrides to its own copy of the
// settings, sets up and runs the driver. Both fronts (kesta-cli and the desktop
// batch) index through it. The steps may run on different threads, one at a time.
class IndexJob {
public:
  // Source and Driver are not owned and must outlive the job.
  IndexJob(TFileSource& source, TKestaFrameRenderer& driver);

  // Analyses File and builds its playback graph. With RefuseUnreadable, a file
  // that cannot be read (UnreadableReason's words) and a file without streams
  // throw before the graph is built. The error is also the outcome's.
  void Open(const std::filesystem::path& file, bool refuse_unreadable);
  const TFileInfo& Facts() const;

  // Takes a copy of Settings and applies Overrides to it, then fits the schedule
  // to the movie (FitSchedule): one that does not fit becomes every 5 percent,
  // and the outcome says so. Returns false when the shown size was asked for but
  // lies outside the frame fields' range: the size of Settings stays.
  bool SetSettings(const TSettings& settings, MovieOverrides overrides);
  const TSettings& Settings() const { return settings_; }

  // Reads the job's settings into the driver: renderer, output folder claims and
  // schedule. The error of a setting is also the outcome's.
  void Setup(const IndexJobSetup& setup);
  // Runs every capture and fills in the outcome; never throws for what happens
  // to the movie: an error is the outcome's Error.
  void Run();
  // Asked between two frames; true stops the run there (Ctrl+C, the Stop command).
  void SetStopCheck(std::function<bool()> stop);

  // The driver, for a front to hear its progress.
  TKestaFrameRenderer& Driver() { return driver_; }

  IndexOutcome& Outcome() { return outcome_; }
  const IndexOutcome& Outcome() const { return outcome_; }

private:
  void CollectOutput(bool ended_by_write);

  TFileSource& source_;
  TKestaFrameRenderer& driver_;
  TSettings settings_;
  TCaptionFont font_;
  IndexOutcome outcome_;
};

}  // namespace kesta
