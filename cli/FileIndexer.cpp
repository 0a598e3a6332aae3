#include "cli/FileIndexer.h"

#include <algorithm>

#include "cli/FellBackNote.h"
#include "cli/Interrupt.h"
#include "core/Error.h"
#include "core/Format.h"
#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "media/FileSource.h"
#include "render/IndexJob.h"
#include "render/IndexingDriver.h"
#include "render/OutputLocation.h"
#include "render/SizeRules.h"

namespace kesta {
namespace fs = std::filesystem;
namespace {

// The settings of this file: the options' texts, with the movie's own frame
// size (as a player shows it) unless a size was given and when it is a size
// the frame fields accept. The job fits the schedule to the movie; a schedule
// that fell back to every 5 percent and a shown size refused are said.
void ApplySettings(const CliOptions& options, IndexJob& job, FileOutcome& outcome) {
  TSettings settings;
  options.Settings.Store(settings);
  const bool size_fits = job.SetSettings(settings, MovieOverrides{.ShownSize = options.MovieSize});
  outcome.FellBack = job.Outcome().FellBack;
  outcome.AskedInterval = job.Outcome().AskedInterval;
  if (outcome.FellBack) {
    outcome.Notes.push_back(FellBackNote(settings, job.Facts().DurationInSeconds()));
  }
  if (!size_fits) outcome.Notes.push_back(ShownSizeRefusedText(job.Facts(), job.Plan().Output));
}

// The job's outcome, with the file named as on the command line rather than by its absolute path.
void CollectOutput(const IndexJob& job, FileOutcome& outcome) {
  const std::string file = outcome.File;
  static_cast<IndexOutcome&>(outcome) = job.Outcome();
  outcome.File = file;
}

// Says so when another movie has the folder of this one's name, so this one's carries a suffix.
void NoteOtherFolder(FileOutcome& outcome) {
  const fs::path wanted = OutputFolderPath("", outcome.WantedFolderName).parent_path();
  const fs::path given = outcome.OutputFolder.parent_path().filename();
  if (!outcome.OutputFolder.empty() && given != wanted && !NameWasCut(outcome.File)) {
    outcome.Notes.push_back(FormatText("another movie has '%s'; this one goes to '%s'",
                                       {wanted.string(), given.string()}));
  }
}

// Names every capture that moved off a blank frame, with the frame it shows instead.
void NoteMovedCaptures(FileOutcome& outcome) {
  std::string moves;
  for (const CaptureRecord& capture : outcome.Captures) {
    if (!capture.MovedFrom || !capture.Captured) continue;
    moves += FormatText("%sframe %d to %d", {moves.empty() ? "" : ", ", capture.MovedFrom->index, capture.Captured->index});
  }
  if (!moves.empty()) outcome.Notes.push_back("moved off blank frames: " + moves);
}

void Run(const CliOptions& options, std::int32_t index, const std::string& file, TFileSource& source,
         OutputFolderClaims& claims, ProgressDisplay& progress, const FolderTurn& turn, FileOutcome& outcome) {
  TKestaFrameRenderer driver;
  IndexJob job(source, driver);
  // The source's name is the full path, as a file picked in a dialog would be:
  // the page shows it and "next to the movie" is its folder.
  job.Open(fs::absolute(file), true, options.Limits);
  outcome.Analysed = true;
  const std::string kinds = job.Facts().StreamKinds();
  if (kinds.find('V') == std::string::npos && kinds != "P") {
    outcome.Notes.push_back("has no pictures (sound only): its frames are blank");
  }

  ApplySettings(options, job, outcome);
  job.Setup(IndexJobSetup{.Font = options.Font, .Claims = &claims, .CustomFolder = options.CustomFolder});
  outcome.Scheduled = true;
  outcome.Schedule = job.Outcome().Schedule;
  outcome.FrameTotal = job.Outcome().FrameTotal;
  outcome.CaptureStep = job.Outcome().CaptureStep;
  outcome.QuickLook = job.Outcome().QuickLook;
  outcome.SkipBlankFrames = job.Plan().Output.SkipBlankFrames;

  if (options.Plan) {
    outcome.PlanOnly = true;
    RandomGenerator random = RandomGenerator::FromClock();
    for (const std::int64_t position : outcome.Schedule.Positions(random)) {
      CaptureRecord planned;
      planned.Capture = static_cast<std::int32_t>(outcome.Captures.size());
      planned.Position = position;
      planned.Planned = source.PlannedFrame(position);
      outcome.Captures.push_back(planned);
    }
    return;
  }
  if (InterruptRequested()) throw Interrupted();

  job.SetStopCheck(&InterruptRequested);
  driver.SetOnProgress([&](TKestaFrameRenderer& sender, std::int32_t, std::int32_t from) {
    turn.Claimed();
    progress.Report(index, sender.FramesDone(), from);
  });
  // The run claims the folder as it starts.
  turn.Wait();
  job.Run();
  CollectOutput(job, outcome);
  progress.EndFile(index);
  if (outcome.Stopped) {
    outcome.Interrupted = true;
    if (outcome.Error.empty()) outcome.Error = Interrupted().what();
  }
  if (outcome.Error.empty()) NoteOtherFolder(outcome);
  NoteMovedCaptures(outcome);
}

}  // namespace

FileOutcome IndexFile(const CliOptions& options, std::int32_t index, const std::string& file, TFileSource& source,
                      OutputFolderClaims& claims, ProgressDisplay& progress, const FolderTurn& turn) {
  FileOutcome outcome;
  outcome.File = file;
  try {
    Run(options, index, file, source, claims, progress, turn, outcome);
  } catch (const Interrupted& interrupted) {
    outcome.Interrupted = true;
    outcome.Error = interrupted.what();
  } catch (const std::exception& error) {
    outcome.Error = error.what();
  }
  turn.Claimed();
  return outcome;
}

}  // namespace kesta
