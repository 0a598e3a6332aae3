#include "render/IndexJob.h"

#include <algorithm>

#include "core/AtomicFileWriter.h"
#include "core/Error.h"
#include "core/Format.h"
#include "core/ReadableFile.h"
#include "media/FileSource.h"
#include "render/IndexingDriver.h"
#include "render/SizeRules.h"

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

// "N of M pictures could not be written: <the first>", M the pictures tried.
// Those are all of the movie's only when the run went through every frame:
// otherwise the text says where it ended, so M is not read as the movie's total.
std::string PicturesNotWrittenText(const IndexOutcome& outcome) {
  const auto first = std::find_if(outcome.WriteFailures.begin(), outcome.WriteFailures.end(),
                                  [](const WriteFailure& failure) { return failure.Picture; });
  if (first == outcome.WriteFailures.end()) return {};
  const auto count = std::count_if(first, outcome.WriteFailures.end(),
                                   [](const WriteFailure& failure) { return failure.Picture; });
  const std::string ended = outcome.FramesDone < outcome.FrameTotal
                                ? FormatText(" (the run ended after %d of %d frames)", {outcome.FramesDone, outcome.FrameTotal})
                                : std::string();
  return FormatText("%d of %d pictures could not be written%s: %s",
                    {static_cast<std::int64_t>(count), outcome.PicturesTried, ended,
                     CannotWriteText(first->Path, first->Reason)});
}

// Names every capture that could not be grabbed, with the reason; empty when there is none.
std::string NotCapturedWarning(const IndexOutcome& outcome) {
  std::string text;
  for (const CaptureRecord& capture : outcome.Captures) {
    if (capture.NotCaptured.empty()) continue;
    text += FormatText("%scapture %d of %d %s",
                       {text.empty() ? "" : "; ", capture.Capture + 1, outcome.FrameTotal, capture.NotCaptured});
  }
  return text;
}

void AddWarning(std::string& warning, const std::string& more) {
  if (!more.empty()) warning += (warning.empty() ? "" : "; ") + more;
}

}  // namespace

IndexJob::IndexJob(TFileSource& source, TKestaFrameRenderer& driver) : source_(source), driver_(driver) {}

void IndexJob::Open(const fs::path& file, bool refuse_unreadable, const MovieLimits& limits) {
  outcome_.File = file.string();
  limits_ = limits;
  source_.SetLimits(limits);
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
  Recording(outcome_, [&] { plan_ = PlanIndex(settings, source_.FileInfo(), overrides); });
  plan_.Limits = limits_;
  outcome_.FellBack = plan_.FellBack;
  outcome_.AskedInterval = plan_.AskedInterval;
  outcome_.QuickLook = plan_.Output.QuickLook;
  return !plan_.ShownSizeRefused;
}

void IndexJob::Setup(const IndexJobSetup& setup) {
  driver_.SetFont(setup.Font);
  driver_.SetSource(&source_);
  driver_.SetSourceOpened(outcome_.Analysed);
  Recording(outcome_, [&] {
    // Refused before the driver starts, so nothing is written for it.
    const std::string too_small = ThumbnailsTooSmallText(plan_.Output, plan_.OutputForm);
    if (!too_small.empty()) throw Error(too_small);
    driver_.Setup(plan_, setup.Claims, setup.CustomFolder);
  });
  outcome_.Scheduled = true;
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
    driver_.Execute(outcome_);
  } catch (const CannotWrite& error) {
    outcome_.Error = error.what();
    ended_by_write = true;
  } catch (const std::exception& error) {
    outcome_.Error = error.what();
  }
  Conclude(ended_by_write);
}

void IndexJob::Conclude(bool ended_by_write) {
  // Quick look captures other frames than planned by design; the report names them.
  if (source_.Facts().MovieFrameRate.num > 0 && !outcome_.QuickLook && source_.FileInfo().FrameRate() > 0) {
    AddWarning(outcome_.Warning, OtherFrameWarning(outcome_, source_.FileInfo().FrameRate()));
  }
  AddWarning(outcome_.Warning, NotCapturedWarning(outcome_));
  // Pictures that could not be written fail the movie, whether the run went on
  // after them or ended on a file that could not be written; another error
  // that ended the run is named instead.
  const std::string not_written = PicturesNotWrittenText(outcome_);
  if (!not_written.empty() && (outcome_.Error.empty() || ended_by_write)) outcome_.Error = not_written;
}

}  // namespace kesta
