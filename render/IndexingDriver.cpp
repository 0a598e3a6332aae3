#include "render/IndexingDriver.h"

#include <algorithm>
#include <exception>

#include "core/AtomicFileWriter.h"
#include "core/Error.h"
#include "core/Platform.h"
#include "media/FileSource.h"
#include "render/CaptureGrabber.h"
#include "render/FrameComposer.h"
#include "render/OutputFiles.h"
#include "render/OutputForms.h"
#include "render/RendererBase.h"
#include "render/StagingFolder.h"
#include "render/UnreadableRest.h"

namespace kesta {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kClassName = "TKestaFrameRenderer";

}  // namespace

struct TKestaFrameRenderer::Run {
  // The frames captured so far (planned and shown): a capture that would show one again is left out.
  std::set<std::int64_t> captured;
  // Per record of the outcome, the place its picture took (or would have) among the pictures written.
  std::vector<std::int32_t> places;
  std::int32_t next_place = 0;
  bool stopped = false;
  std::string warning;
};

TKestaFrameRenderer::TKestaFrameRenderer(RendererFactory factory)
    : factory_(factory ? std::move(factory) : RendererFactory(&TFrameRenderer::CreateRenderer)) {}

TKestaFrameRenderer::~TKestaFrameRenderer() = default;

void TKestaFrameRenderer::Setup(const IndexPlan& plan, OutputFolderClaims* claims, const fs::path& custom_folder) {
  plan_ = plan;
  claims_ = claims;
  custom_folder_ = custom_folder;
  writer_ = factory_(plan_.OutputForm);
  const fs::path movie = source_ != nullptr ? source_->FileName() : fs::path();
  files_ = std::make_unique<TOutputFiles>(movie, plan_.Output.IndexLocation, custom_folder_, claims_, plan_.Output.Quality);
  frame_total_ = plan_.Schedule.FrameTotal();
  capture_step_ = plan_.Schedule.CaptureStep();
}

std::string TKestaFrameRenderer::FolderName() const { return files_ ? files_->FolderName() : std::string(); }

void TKestaFrameRenderer::OpenSource() {
  if (source_ != nullptr) {
    if (!source_opened_) source_->SetOpen(true);
  } else {
    DebugTrace("File Source not assigned in OpenSource()", kClassName);
  }
}

void TKestaFrameRenderer::Execute(IndexOutcome& outcome) {
  if (!writer_) throw Error("The indexing driver was not set up");
  frames_done_ = 0;
  last_frame_.reset();
  moved_to_.clear();
  outcome.FramesDone = 0;
  outcome.Captures.clear();
  outcome.RepeatsLeftOut = outcome.StayedBlank = outcome.BlankLeftOut = outcome.PicturesCaptured = 0;
  outcome.Stopped = false;
  outcome.Warning.clear();
  outcome.OutputFolder.clear();
  outcome.ResultPath.clear();
  outcome.StoppedFolder.clear();
  OpenSource();
  // Each run starts with files, a queue and a log of its own.
  const fs::path movie = source_ != nullptr ? source_->FileName() : fs::path();
  files_ = std::make_unique<TOutputFiles>(movie, plan_.Output.IndexLocation, custom_folder_, claims_, plan_.Output.Quality);
  composer_ = std::make_unique<FrameComposer>(plan_.Output, font_);
  composer_->ChooseOutlineColor();
  Run run;
  try {
    files_->ChooseBaseFolder();
    if (OutputFormOf(plan_.OutputForm).Result != ResultKind::Nothing) files_->CreateFolder();
    writer_->BeginRender(WriterContext{&plan_.Output, &font_, composer_.get(), source_, files_.get()});
  } catch (...) {
    PlaceOutput(false, outcome);
    throw;
  }
  // An error of the loop, or one of the writer's end that comes after it (a
  // picture queued earlier, the page), ends the run; the later one is reported.
  std::exception_ptr failure;
  try {
    RunCaptures(run, outcome);
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    FinishWriter(run, outcome);
  } catch (...) {
    failure = std::current_exception();
  }
  outcome.Stopped = run.stopped;
  outcome.Warning = run.warning;
  try {
    PlaceOutput(!failure && !run.stopped && files_->Writes().Failures.empty(), outcome);
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  if (!failure) return;
  try {
    std::rethrow_exception(failure);
  } catch (const CannotWrite& error) {
    throw CannotWrite(Placed(error.Path()), error.Reason());  // named where the folder is now
  }
}

bool TKestaFrameRenderer::Repeats(const Run& run, const FrameCapture& frame, bool grabbed) const {
  // A movie without pictures has no frames to repeat: each capture is its own black frame.
  if (source_ == nullptr || source_->Facts().MovieFrameRate.num <= 0) return false;
  if (!grabbed) return run.captured.contains(frame.Planned.index);
  return frame.Captured && run.captured.contains(frame.Captured->index);
}

void TKestaFrameRenderer::RunCaptures(Run& run, IndexOutcome& outcome) {
  const CaptureGrabber grabber(source_, plan_.Output, *composer_, plan_.LeaveOutBlankFrames);
  // All drawn before the first grab, in capture order, so the times the run
  // will ask for are known up front and a blank frame knows how far it may
  // move towards the next capture; --plan shows the same positions.
  const std::vector<std::int64_t> positions = plan_.Schedule.Positions(*random_);
  PlanGrabs(positions);
  std::optional<ShownFrame> previous;
  for (std::int32_t index = 0; index < frame_total_; ++index) {
    if (stop_check_ && stop_check_()) {
      run.stopped = true;
      return;
    }
    const auto k = static_cast<std::size_t>(index);
    FrameCapture frame;
    frame.Capture = index;
    frame.Total = frame_total_;
    frame.Position = positions[k];
    if (k + 1 < positions.size()) frame.NextPosition = positions[k + 1];
    if (source_ != nullptr) frame.Planned = source_->PlannedFrame(frame.Position);
    if (Repeats(run, frame, false)) {
      ++outcome.RepeatsLeftOut;
      Done(index, outcome);
      continue;
    }
    try {
      grabber.Grab(frame, previous);
    } catch (const UnreadableRest& rest) {
      // The captures from here on would repeat the last readable picture: the
      // output keeps the captures done and says why it ends early.
      run.warning = rest.what();
      return;
    }
    const bool repeat = Repeats(run, frame, true);
    // A planned frame that could not be decoded is not asked for again either.
    run.captured.insert(frame.Planned.index);
    if (frame.Captured) {
      previous = frame.Captured;
      run.captured.insert(frame.Captured->index);
    }
    if (frame.BlankKept) ++outcome.StayedBlank;
    if (repeat) {
      ++outcome.RepeatsLeftOut;
    } else if (frame.BlankKept && plan_.LeaveOutBlankFrames) {
      ++outcome.BlankLeftOut;
    } else {
      frame.Place = run.next_place;
      if (frame.NotCaptured.empty()) ++run.next_place;
      writer_->WriteFrame(frame);
      outcome.Captures.push_back(frame);
      run.places.push_back(frame.Place);
      if (frame.NotCaptured.empty()) last_frame_ = std::move(frame);
    }
    Done(index, outcome);
  }
}

void TKestaFrameRenderer::PlanGrabs(const std::vector<std::int64_t>& positions) {
  if (source_ == nullptr || positions.empty()) return;
  // The grabs of the run come in the output's mode; the plan is made in it too.
  source_->SetQuickLook(plan_.Output.QuickLook);
  source_->SetPictureOutput(PictureOutputOf(plan_.Output));
  source_->PlanFrames(positions);
}

void TKestaFrameRenderer::Done(std::int32_t index, IndexOutcome& outcome) {
  frames_done_ = index + 1;
  outcome.FramesDone = frames_done_;
  if (on_progress_) on_progress_(*this, index, frame_total_);
}

void TKestaFrameRenderer::FinishWriter(Run& run, IndexOutcome& outcome) {
  // The pictures still being encoded are written first; when one of them ends
  // the run, the output is still closed and that picture's error is the one
  // reported, as it came before any error of a later capture.
  std::exception_ptr failure;
  try {
    files_->FinishWrites();
  } catch (...) {
    failure = std::current_exception();
  }
  // A picture that ended the run was written behind the captures composed
  // after it: the run counts as ended at its capture.
  if (const std::optional<std::int32_t> failed = files_->FailedPlace()) {
    for (std::size_t i = 0; i < run.places.size(); ++i) {
      if (run.places[i] < *failed) continue;
      frames_done_ = outcome.Captures[i].Capture;
      outcome.FramesDone = frames_done_;
      outcome.Captures.resize(i);
      run.places.resize(i);
      break;
    }
  }
  outcome.PicturesCaptured = static_cast<std::int32_t>(std::ranges::count_if(
      outcome.Captures, [](const CaptureRecord& capture) { return capture.NotCaptured.empty(); }));
  if (on_progress_) on_progress_(*this, frames_done_, frame_total_);
  writer_->EndRender(run.warning);
  if (failure) std::rethrow_exception(failure);
}

void TKestaFrameRenderer::PlaceOutput(bool finished, IndexOutcome& outcome) {
  const WriteLog& log = files_->Writes();
  outcome.FilesWritten = log.Written;
  outcome.WriteFailures = log.Failures;
  outcome.PicturesTried = log.Pictures;
  const fs::path& staging = files_->OutputFolder();
  if (staging.empty()) return;  // the writer writes nothing, or its folder could not be made
  const fs::path& final_folder = files_->FinalFolder();
  fs::path placed;
  std::exception_ptr failure;
  if (finished) {
    try {
      placed = ReplaceWithStaging(staging, final_folder) / "";
    } catch (...) {
      // The result could not be put in place: its files are kept as "(failed)", and named there.
      failure = std::current_exception();
      finished = false;
    }
  }
  if (!finished) {
    placed = SetStagingAside(staging, final_folder, outcome.Stopped ? "stopped" : "failed");
    outcome.StoppedFolder = placed;
  }
  // A run that wrote nothing leaves no folder; its failures name the files where they were meant to go.
  outcome.OutputFolder = placed;
  moved_to_ = placed.empty() ? final_folder : placed;
  if (!placed.empty() && !files_->ResultPath().empty()) outcome.ResultPath = Placed(files_->ResultPath());
  for (fs::path& path : outcome.FilesWritten) path = Placed(path);
  for (WriteFailure& written : outcome.WriteFailures) written.Path = Placed(written.Path);
  if (failure) std::rethrow_exception(failure);
}

fs::path TKestaFrameRenderer::Placed(const fs::path& path) const {
  if (moved_to_.empty()) return path;
  const fs::path relative = path.lexically_relative(files_->OutputFolder());
  if (relative.empty() || *relative.begin() == "..") return path;
  return relative == "." ? moved_to_ : moved_to_ / relative;
}

}  // namespace kesta
