#include "render/IndexJob.h"

#include <algorithm>

#include "core/AtomicFileWriter.h"
#include "core/Error.h"
#include "core/Format.h"
#include "core/ReadableFile.h"
#include "core/ScheduleFit.h"
#include "core/SettingKeys.h"
#include "core/SettingReaders.h"
#include "media/FileSource.h"
#include "render/IndexingDriver.h"

namespace kesta {
namespace fs = std::filesystem;
namespace {

// Runs Step; its error, if any, becomes the outcome's and travels on.
template <typename Step>
void Recording(IndexOutcome& outcome, Step step) {
  try {
    step();
  } catch (const std::exception& error) {
    outcome.Error = error.what();
    throw;
  }
}

// Whether the captured picture is the one on screen at the capture's time
// (`time` seconds): it starts at or before the time and the next picture
// starts after it, judged against the picture's own spacing, so a movie of
// varying rate is judged by its own frames. A picture whose spacing is
// unknown is judged by the planned frame.
bool ShowsPlannedFrame(const CaptureRecord& capture, double time) {
  const ShownFrame& shown = *capture.Captured;
  if (shown.index == capture.Planned.index) return true;
  if (shown.duration <= 0) return false;
  const double slack = shown.duration / 4;  // far below the frame a wrong picture is off by
  return shown.start <= time + slack && time < shown.start + shown.duration + slack;
}

// Names every capture whose decoded picture is not the frame on screen at its
// planned time though it did not move off a blank frame; empty when there is
// none. A movie without pictures has no frames to compare. Positions count
// `positions_per_second` a second.
std::string OtherFrameWarning(const IndexOutcome& outcome, double positions_per_second) {
  std::string text;
  for (const CaptureRecord& capture : outcome.Captures) {
    if (!capture.Captured || capture.MovedFrom) continue;
    if (ShowsPlannedFrame(capture, static_cast<double>(capture.Position) / positions_per_second)) continue;
    text += FormatText("%scapture %d of %d shows frame %d, not the planned frame %d",
                       {text.empty() ? "" : "; ", capture.Capture + 1, outcome.FrameTotal, capture.Captured->index,
                        capture.Planned.index});
  }
  return text;
}

// "N of M pictures could not be written: <the first>".
std::string PicturesNotWrittenText(const IndexOutcome& outcome) {
  const auto first = std::find_if(outcome.WriteFailures.begin(), outcome.WriteFailures.end(),
                                  [](const WriteFailure& failure) { return failure.Picture; });
  if (first == outcome.WriteFailures.end()) return {};
  const auto count = std::count_if(first, outcome.WriteFailures.end(),
                                   [](const WriteFailure& failure) { return failure.Picture; });
  return FormatText("%d of %d pictures could not be written: %s",
                    {static_cast<std::int64_t>(count), outcome.PicturesTried, CannotWriteText(first->Path, first->Reason)});
}

bool InRange(SettingId id, std::int32_t value) {
  const IntRange range = *KeyOf(id).Range;
  return value >= range.Min && value <= range.Max;
}

}  // namespace

IndexJob::IndexJob(TFileSource& source, TKestaFrameRenderer& driver) : source_(source), driver_(driver) {}

void IndexJob::Open(const fs::path& file, bool refuse_unreadable) {
  outcome_.File = file.string();
  Recording(outcome_, [&] {
    if (refuse_unreadable) {
      if (const std::string reason = UnreadableReason(file); !reason.empty()) throw Error(reason);
    }
    source_.SetFileName(file);
    if (refuse_unreadable && (source_.MediaDet() == nullptr || source_.FileInfo().StreamKinds().empty())) {
      throw Error("not a movie, sound or picture file that can be read");
    }
    source_.SetOpen(true);  // fails with the media layer's message when the file cannot be played
  });
  outcome_.Analysed = true;
}

const TFileInfo& IndexJob::Facts() const { return source_.FileInfo(); }

bool IndexJob::SetSettings(const TSettings& settings, MovieOverrides overrides) {
  settings_ = settings;
  bool size_fits = true;
  const TFileInfo& info = source_.FileInfo();
  // A movie without pictures has no shown size: its settings keep theirs.
  if (overrides.ShownSize && info.DisplayWidth() > 0 && info.DisplayHeight() > 0) {
    size_fits = InRange(SettingId::FrameWidth, info.DisplayWidth()) && InRange(SettingId::FrameHeight, info.DisplayHeight());
    if (size_fits) {
      settings_.SetValue(KeyOf(SettingId::FrameWidth).Key, std::to_string(info.DisplayWidth()));
      settings_.SetValue(KeyOf(SettingId::FrameHeight).Key, std::to_string(info.DisplayHeight()));
    }
  }
  const ScheduleFit fit = FitSchedule(ReadNumber(settings_, SettingId::IndexEveryCount),
                                     ReadItem(settings_, SettingId::IndexEveryUnit), info.DurationInSeconds(),
                                     info.FrameRate());
  outcome_.FellBack = fit.FellBack;
  outcome_.AskedInterval = fit.Interval;
  if (fit.FellBack) {
    settings_.SetValue(KeyOf(SettingId::IndexEveryCount).Key, std::to_string(kFallbackCount));
    settings_.SetValue(KeyOf(SettingId::IndexEveryUnit).Key, std::to_string(kFallbackUnit));
  }
  return size_fits;
}

void IndexJob::Setup(const IndexJobSetup& setup) {
  font_ = setup.Font;
  driver_.SetFont(font_);
  driver_.SetSource(&source_);
  driver_.SetSourceOpened(outcome_.Analysed);
  Recording(outcome_, [&] { driver_.Setup(settings_, setup.Claims, setup.CustomFolder); });
  outcome_.Scheduled = true;
  outcome_.QuickLook = ReadFlag(settings_, SettingId::QuickLook);
  outcome_.Schedule = driver_.Schedule();
  outcome_.FrameTotal = driver_.FrameTotal();
  outcome_.CaptureStep = driver_.CaptureStep();
  outcome_.WantedFolderName = driver_.FolderName();
}

void IndexJob::SetStopCheck(std::function<bool()> stop) { driver_.SetStopCheck(std::move(stop)); }

void IndexJob::Run() {
  bool ended_by_write = false;
  outcome_.Error.clear();
  try {
    driver_.Execute();
  } catch (const CannotWrite& error) {
    outcome_.Error = error.what();
    ended_by_write = true;
  } catch (const std::exception& error) {
    outcome_.Error = error.what();
  }
  CollectOutput(ended_by_write);
}

void IndexJob::CollectOutput(bool ended_by_write) {
  outcome_.OutputFolder = driver_.OutputFolder();
  outcome_.ResultPath = driver_.ResultPath();
  outcome_.StoppedFolder = driver_.SetAsideFolder();
  outcome_.FramesDone = driver_.FramesDone();
  outcome_.Captures = driver_.Captures();
  outcome_.FilesWritten = driver_.Writes().Written;
  outcome_.WriteFailures = driver_.Writes().Failures;
  outcome_.PicturesTried = driver_.Writes().Pictures;
  outcome_.Stopped = driver_.Stopped();
  outcome_.Warning = driver_.Warning();
  // Quick look captures other frames than planned by design; the report names them.
  if (source_.Facts().MovieFrameRate.num > 0 && !outcome_.QuickLook) {
    const double rate = source_.FileInfo().FrameRate();
    const std::string other_frames = rate > 0 ? OtherFrameWarning(outcome_, rate) : std::string();
    if (!other_frames.empty()) outcome_.Warning += (outcome_.Warning.empty() ? "" : "; ") + other_frames;
  }
  // Pictures that could not be written fail the movie, whether the run went on
  // after them or ended on a file that could not be written; another error
  // that ended the run is named instead.
  const std::string not_written = PicturesNotWrittenText(outcome_);
  if (!not_written.empty() && (outcome_.Error.empty() || ended_by_write)) outcome_.Error = not_written;
}

}  // namespace kesta
