#include "cli/FileIndexer.h"

#include <algorithm>
#include <map>

#include "cli/Interrupt.h"
#include "core/Error.h"
#include "core/Settings.h"
#include "media/FileSource.h"
#include "render/RendererBase.h"
#include "render/IndexingDriver.h"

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
    if (Renderer() == nullptr || Renderer()->OutputFolder().empty()) return written;
    for (const auto& [path, time] : StateOf(Renderer()->OutputFolder())) {
      const auto before = before_.find(path);
      if (before == before_.end() || before->second != time) written.push_back(path);
    }
    return written;
  }

protected:
  void RetrieveFrame() override {
    if (!started_) before_ = StateOf(Renderer()->OutputFolder());
    started_ = true;
    TKestaFrameRenderer::RetrieveFrame();
  }
  void RenderFrame() override {
    TKestaFrameRenderer::RenderFrame();
    outcome_.Positions.push_back(Position());
  }

private:
  FileOutcome& outcome_;
  bool started_ = false;
  FolderState before_;
};

// Throws when File cannot be indexed before any analysis.
void CheckFile(const std::string& file) {
  std::error_code error;
  const fs::file_status status = fs::status(file, error);
  if (!fs::exists(status)) throw Error("no such file");
  if (!fs::is_regular_file(status)) throw Error("not a regular file");
}

void Analyse(const std::string& file, TFileSource& source) {
  // The source's name is the full path, as a file picked in a dialog would be:
  // the page shows it and "next to the movie" is its folder.
  source.SetFileName(fs::absolute(file));
  if (source.MediaDet() == nullptr || source.FileInfo().StreamKinds().empty()) {
    throw Error("not a movie, sound or picture file that can be read");
  }
  source.SetOpen(true);  // fails with the media layer's message when the file cannot be played
}

// The settings of this file: the options' texts, with the movie's own frame
// size (as a player shows it) when asked for and when it is a size the frame
// fields accept.
TSettings SettingsFor(const CliOptions& options, const TFileSource& source) {
  SettingTexts texts = options.Settings;
  const TFileInfo& info = source.FileInfo();
  if (options.MovieSize && info.DisplayWidth() > 0 && info.DisplayHeight() > 0) {
    try {
      texts.Set("FrameWidth", std::to_string(info.DisplayWidth()), "--size movie");
      texts.Set("FrameHeight", std::to_string(info.DisplayHeight()), "--size movie");
    } catch (const Error&) {
      // A frame larger than the fields allow keeps the size given before.
      texts = options.Settings;
    }
  }
  TSettings settings;
  texts.Store(settings);
  return settings;
}

void CollectOutput(const RecordingDriver& driver, FileOutcome& outcome) {
  outcome.OutputFolder = driver.Renderer()->OutputFolder();
  outcome.ResultPath = driver.Renderer()->ResultPath();
  outcome.FilesWritten = driver.FilesWritten();
}

void Run(const CliOptions& options, const std::string& file, TFileSource& source, ProgressDisplay& progress,
         FileOutcome& outcome) {
  CheckFile(file);
  Analyse(file, source);
  outcome.Analysed = true;

  const TSettings settings = SettingsFor(options, source);
  RecordingDriver driver(outcome);
  driver.SetFont(options.Font);
  driver.SetSource(&source);
  driver.Setup(settings);
  if (!options.CustomFolder.empty()) driver.Renderer()->SetCustomFolder(options.CustomFolder);
  outcome.Scheduled = true;
  outcome.Schedule = driver.Schedule();
  outcome.FrameTotal = driver.FrameTotal();
  outcome.CaptureStep = driver.CaptureStep();

  if (options.Plan) {
    RandomGenerator random = RandomGenerator::FromClock();
    for (std::int32_t k = 0; k < outcome.FrameTotal; ++k) outcome.Positions.push_back(outcome.Schedule.Position(k, random));
    return;
  }
  if (InterruptRequested()) throw Interrupted();

  driver.SetOnProgress([&](TKestaFrameRenderer&, std::int32_t, std::int32_t from) {
    progress.Report(static_cast<std::int32_t>(outcome.Positions.size()), from);
  });
  try {
    driver.Execute();
  } catch (...) {
    CollectOutput(driver, outcome);
    progress.EndFile();
    throw;
  }
  CollectOutput(driver, outcome);
  progress.EndFile();
}

}  // namespace

FileOutcome IndexFile(const CliOptions& options, const std::string& file, TFileSource& source,
                      ProgressDisplay& progress) {
  FileOutcome outcome;
  outcome.File = file;
  try {
    Run(options, file, source, progress, outcome);
  } catch (const Interrupted& interrupted) {
    outcome.Interrupted = true;
    outcome.Error = interrupted.what();
  } catch (const std::exception& error) {
    outcome.Error = error.what();
  }
  return outcome;
}

}  // namespace kesta
