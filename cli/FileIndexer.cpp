#include "cli/FileIndexer.h"

#include <algorithm>
#include <map>

#include "cli/FellBackNote.h"
#include "cli/Interrupt.h"
#include "cli/ThumbnailCheck.h"
#include "core/AtomicFileWriter.h"
#include "core/Error.h"
#include "core/Format.h"
#include "core/SettingKeys.h"
#include "core/Platform.h"
#include "core/ThreadTraceObserver.h"
#include "core/Settings.h"
#include "media/FileSource.h"
#include "render/IndexJob.h"
#include "render/IndexingDriver.h"
#include "render/OutputLocation.h"
#include "render/RendererBase.h"

namespace kesta {
namespace fs = std::filesystem;
namespace {

using FolderState = std::map<fs::path, fs::file_time_type>;

FolderState StateOf(const fs::path& folder) {
  FolderState state;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (entry.is_regular_file(error)) state[entry.path()] = entry.last_write_time(error);
  }
  return state;
}

// The driver as the command line runs it: it records every capture it writes
// and the state of the output folder before the first frame, and stops
// between two frames once Ctrl+C was pressed.
class RecordingDriver : public TKestaFrameRenderer {
public:
  explicit RecordingDriver(FileOutcome& outcome) : outcome_(outcome) {
    SetProcessMessages([] {
      if (InterruptRequested()) throw Interrupted();
    });
  }

  // Files of the output folder that are new or were rewritten since the first frame.
  std::vector<fs::path> FilesWritten() const {
    std::vector<fs::path> written;
    if (OutputFolder().empty()) return written;
    for (const auto& [path, time] : StateOf(OutputFolder())) {
      const auto before = before_.find(path);
      if (before == before_.end() || before->second != time) written.push_back(path);
    }
    return written;
  }

protected:
  void RetrieveFrame() override {
    if (!started_) before_ = StateOf(OutputFolder());
    started_ = true;
    TKestaFrameRenderer::RetrieveFrame();
  }
  void RenderFrame() override {
    TKestaFrameRenderer::RenderFrame();
    outcome_.Positions.push_back(Position());
    outcome_.Frames.push_back(Renderer()->CapturedFrame().value_or(Source()->PlannedFrame(Position())));
    if (const std::optional<ShownFrame>& blank = Renderer()->MovedFrom()) {
      outcome_.Moved.push_back({FrameIndex(), *blank});
    }
  }

private:
  FileOutcome& outcome_;
  bool started_ = false;
  FolderState before_;
};

// Collects, while it lives, the images the renderer could not write on this
// thread: the renderer only traces them and goes on, and the command line must
// not call such a run a success.
class WriteFailures {
public:
  WriteFailures() {
    previous_ = SetThreadTraceObserver([this](const std::string& message) {
      constexpr std::string_view kCannotWrite = "Kesta.Cannot write to file: ";
      if (message.starts_with(kCannotWrite)) {
        if (count_++ == 0) first_path_ = message.substr(kCannotWrite.size());
      } else if (count_ == 1 && first_reason_.empty()) {
        first_reason_ = message.substr(message.find('.', message.find('.') + 1) + 1);  // after "Kesta.<class>."
      }
    });
  }
  ~WriteFailures() { SetThreadTraceObserver(previous_); }
  WriteFailures(const WriteFailures&) = delete;
  WriteFailures& operator=(const WriteFailures&) = delete;

  // Throws when an image could not be written, naming the first and counting the rest.
  void ThrowIfAny() const {
    if (count_ == 0) return;
    // The renderer's own reason usually names the file already.
    std::string text = first_reason_.starts_with("Cannot write") ? first_reason_ : CannotWriteText(first_path_, first_reason_);
    if (count_ > 1) text += FormatText(" (and %d more %s)", {count_ - 1, count_ == 2 ? "image" : "images"});
    throw Error(text);
  }

private:
  DebugTraceSink previous_;
  std::int32_t count_ = 0;
  std::string first_path_;
  std::string first_reason_;
};

// The settings of this file: the options' texts, with the movie's own frame
// size (as a player shows it) unless a size was given and when it is a size
// the frame fields accept. The job fits the schedule to the movie; a schedule
// that fell back to every 5 percent is said.
void ApplySettings(const CliOptions& options, IndexJob& job, FileOutcome& outcome) {
  TSettings settings;
  options.Settings.Store(settings);
  const bool size_fits = job.SetSettings(settings, MovieOverrides{.ShownSize = options.MovieSize});
  outcome.FellBack = job.Outcome().FellBack;
  outcome.AskedInterval = job.Outcome().AskedInterval;
  if (outcome.FellBack) {
    outcome.Notes.push_back(FellBackNote(settings, job.Facts().DurationInSeconds()));
  }
  if (!size_fits) {
    // A frame larger than the fields allow keeps the size given before.
    const TFileInfo& info = job.Facts();
    const IntRange limit = *KeyOf(SettingId::FrameWidth).Range;
    outcome.Notes.push_back(FormatText("the movie's %dx%d is larger than the %d-pixel limit; frames are %sx%s",
                                       {info.DisplayWidth(), info.DisplayHeight(), limit.Max,
                                        options.Settings.Get("FrameWidth"), options.Settings.Get("FrameHeight")}));
  }
  if (options.MovieSize) CheckThumbnailsFit(job.Settings(), "the movie's own size");
}

void CollectOutput(const RecordingDriver& driver, IndexJob& job, FileOutcome& outcome) {
  const std::string file = outcome.File;  // as the command line named it, not the job's absolute path
  static_cast<IndexOutcome&>(outcome) = job.Outcome();
  outcome.File = file;
  // A picture that ended the run is written behind the frames composed after it: those are not done.
  const auto done = static_cast<std::size_t>(std::max(0, driver.FrameIndex()));
  if (outcome.Positions.size() > done) {
    outcome.Positions.resize(done);
    outcome.Frames.resize(done);
  }
  outcome.FilesWritten = driver.FilesWritten();
}

// Says so when the batch gave this movie another folder than its own name's.
void NoteOtherFolder(FileOutcome& outcome) {
  const fs::path wanted = OutputFolderPath("", outcome.WantedFolderName).parent_path();
  const fs::path given = outcome.OutputFolder.parent_path().filename();
  if (!outcome.OutputFolder.empty() && given != wanted) {
    outcome.Notes.push_back(FormatText("an earlier movie of this run has '%s'; this one goes to '%s'",
                                       {wanted.string(), given.string()}));
  }
}

// Names every capture that moved off a blank frame, with the frame it shows instead.
void NoteMovedCaptures(FileOutcome& outcome) {
  if (outcome.Moved.empty()) return;
  std::string moves;
  for (const MovedCapture& moved : outcome.Moved) {
    const auto used = static_cast<std::size_t>(moved.Capture);
    if (used >= outcome.Frames.size()) continue;
    moves += FormatText("%sframe %d to %d", {moves.empty() ? "" : ", ", moved.Blank.index, outcome.Frames[used].index});
  }
  outcome.Notes.push_back("moved off blank frames: " + moves);
}

void Run(const CliOptions& options, std::int32_t index, const std::string& file, TFileSource& source,
         OutputFolderClaims& claims, ProgressDisplay& progress, const std::function<void()>& claimed,
         FileOutcome& outcome) {
  RecordingDriver driver(outcome);
  IndexJob job(source, driver);
  // The source's name is the full path, as a file picked in a dialog would be:
  // the page shows it and "next to the movie" is its folder.
  job.Open(fs::absolute(file), true);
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
  outcome.SkipBlankFrames = driver.Renderer()->Settings().SkipBlankFrames;

  if (options.Plan) {
    RandomGenerator random = RandomGenerator::FromClock();
    for (std::int32_t k = 0; k < outcome.FrameTotal; ++k) {
      outcome.Positions.push_back(outcome.Schedule.Position(k, random));
      outcome.Frames.push_back(source.PlannedFrame(outcome.Positions.back()));
    }
    return;
  }
  if (InterruptRequested()) throw Interrupted();

  driver.SetOnProgress([&](TKestaFrameRenderer&, std::int32_t, std::int32_t from) {
    claimed();
    progress.Report(index, static_cast<std::int32_t>(outcome.Positions.size()), from);
  });
  WriteFailures write_failures;
  try {
    job.Run();
  } catch (...) {
    CollectOutput(driver, job, outcome);
    progress.EndFile(index);
    throw;
  }
  CollectOutput(driver, job, outcome);
  NoteOtherFolder(outcome);
  NoteMovedCaptures(outcome);
  progress.EndFile(index);
  write_failures.ThrowIfAny();
}

}  // namespace

FileOutcome IndexFile(const CliOptions& options, std::int32_t index, const std::string& file, TFileSource& source,
                      OutputFolderClaims& claims, ProgressDisplay& progress, const std::function<void()>& claimed) {
  FileOutcome outcome;
  outcome.File = file;
  try {
    Run(options, index, file, source, claims, progress, claimed, outcome);
  } catch (const Interrupted& interrupted) {
    outcome.Interrupted = true;
    outcome.Error = interrupted.what();
  } catch (const std::exception& error) {
    outcome.Error = error.what();
  }
  claimed();
  return outcome;
}

}  // namespace kesta
