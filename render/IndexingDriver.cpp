#include "render/IndexingDriver.h"

#include <exception>

#include "core/AtomicFileWriter.h"
#include "core/Error.h"
#include "core/Platform.h"
#include "core/SettingReaders.h"
#include "media/FileSource.h"
#include "render/RendererBase.h"
#include "render/StagingFolder.h"
#include "render/UnreadableRest.h"

namespace kesta {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kClassName = "TKestaFrameRenderer";

}  // namespace

TKestaFrameRenderer::TKestaFrameRenderer(RendererFactory factory)
    : factory_(factory ? std::move(factory) : RendererFactory(&TFrameRenderer::CreateRenderer)) {}

TKestaFrameRenderer::~TKestaFrameRenderer() = default;

void TKestaFrameRenderer::Setup(const TSettings& settings, OutputFolderClaims* claims,
                                const std::filesystem::path& custom_folder) {
  settings_ = &settings;
  ReadSettings();
  if (!custom_folder.empty()) renderer_->SetCustomFolder(custom_folder);
  if (claims != nullptr) renderer_->SetFolderClaims(claims);
  if (source_ != nullptr) {
    schedule_.FrameCount = source_->FileInfo().FrameCount();
    schedule_.Duration = source_->FileInfo().DurationInSeconds();
  }
  schedule_.Unit = ReadItem(settings, SettingId::IndexEveryUnit);
  schedule_.Count = ReadNumber(settings, SettingId::IndexEveryCount);
  frame_total_ = schedule_.FrameTotal();
  schedule_.PickRandom = ReadFlag(settings, SettingId::PickRandom);
  capture_step_ = schedule_.CaptureStep();
}

void TKestaFrameRenderer::ReadSettings() {
  const std::int32_t kind = ReadItem(*settings_, SettingId::Renderer);
  schedule_.AvoidStartEnd = ReadFlag(*settings_, SettingId::AvoidIndexingStartEnd);
  schedule_.Avoidance = ReadNumber(*settings_, SettingId::Avoidance);
  renderer_ = factory_(kind);
  renderer_->SetFont(font_ != nullptr ? *font_ : default_font_);
  renderer_->ApplySettings(*settings_);
  renderer_->SetSource(source_);
}

bool TKestaFrameRenderer::SkipsBlankFrames() const { return renderer_ && renderer_->Settings().SkipBlankFrames; }

void TKestaFrameRenderer::ClearRun() {
  frames_done_ = 0;
  last_frame_.reset();
  captures_.clear();
  stopped_ = false;
  warning_.clear();
  output_folder_.clear();
  result_path_.clear();
  set_aside_folder_.clear();
  moved_to_.clear();
  writes_ = WriteLog();
}

void TKestaFrameRenderer::Execute() {
  if (!renderer_) throw Error("The indexing driver was not set up");
  ClearRun();
  OpenSource();
  renderer_->SetFont(font_ != nullptr ? *font_ : default_font_);
  try {
    renderer_->BeginRender(frame_total_);
  } catch (...) {
    PlaceOutput(false);
    throw;
  }
  // An error of the loop, or one of the renderer's end that comes after it (a
  // picture queued earlier, the page), ends the run; the later one is reported.
  std::exception_ptr failure;
  try {
    RunCaptures();
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    FinishRenderer();
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    PlaceOutput(!failure && !stopped_ && renderer_->Writes().Failures.empty());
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

void TKestaFrameRenderer::RunCaptures() {
  std::int64_t position = schedule_.FirstFrame();
  std::optional<ShownFrame> previous;
  for (std::int32_t index = 0; index < frame_total_; ++index) {
    if (stop_check_ && stop_check_()) {
      stopped_ = true;
      return;
    }
    // Drawn before the grab (in the same order as ever), so a blank frame
    // knows how far it may move towards the next capture.
    const std::int64_t next_position = schedule_.Position(index + 1, *random_);
    FrameCapture frame;
    frame.Capture = index;
    frame.Total = frame_total_;
    frame.Position = position;
    if (index + 1 < frame_total_) frame.NextPosition = next_position;
    if (source_ != nullptr) frame.Planned = source_->PlannedFrame(position);
    try {
      renderer_->PrepareFrame(frame, previous);
    } catch (const UnreadableRest& rest) {
      // The captures from here on would repeat the last readable picture: the
      // output keeps the frames done and says why it ends early.
      warning_ = rest.what();
      return;
    }
    renderer_->WriteFrame(frame);
    captures_.push_back(frame);
    frames_done_ = index + 1;
    previous = frame.Captured;
    last_frame_ = std::move(frame);
    if (on_progress_) on_progress_(*this, index, frame_total_);
    position = next_position;
  }
}

std::string TKestaFrameRenderer::FolderName() const { return renderer_ ? renderer_->FolderName() : std::string(); }

void TKestaFrameRenderer::OpenSource() {
  if (source_ != nullptr) {
    if (!source_opened_) source_->SetOpen(true);
  } else {
    DebugTrace("File Source not assigned in OpenSource()", kClassName);
  }
}

void TKestaFrameRenderer::FinishRenderer() {
  // The pictures still being encoded are written first; when one of them ends
  // the run, the output is still closed and that picture's error is the one
  // reported, as it came before any error of a later frame.
  std::exception_ptr failure;
  try {
    renderer_->FinishWrites();
  } catch (...) {
    failure = std::current_exception();
  }
  // A picture that ended the run was written behind the frames composed after
  // it: the run counts as ended at its frame.
  if (const std::optional<std::int32_t> failed = renderer_->FailedFrame(); failed && *failed < frames_done_) {
    frames_done_ = *failed;
    captures_.resize(static_cast<std::size_t>(*failed));
  }
  if (on_progress_) on_progress_(*this, frames_done_, frame_total_);
  renderer_->EndRender(warning_);
  if (failure) std::rethrow_exception(failure);
}

void TKestaFrameRenderer::PlaceOutput(bool finished) {
  const fs::path& staging = renderer_->OutputFolder();
  writes_ = renderer_->Writes();
  if (staging.empty()) return;  // the renderer writes nothing, or its folder could not be made
  const fs::path& final_folder = renderer_->FinalFolder();
  fs::path placed;
  if (finished) {
    try {
      placed = ReplaceWithStaging(staging, final_folder) / "";
    } catch (...) {
      set_aside_folder_ = SetStagingAside(staging, final_folder, "failed");
      output_folder_ = set_aside_folder_;
      moved_to_ = set_aside_folder_;
      throw;
    }
  } else {
    placed = SetStagingAside(staging, final_folder, stopped_ ? "stopped" : "failed");
    set_aside_folder_ = placed;
  }
  // A run that wrote nothing leaves no folder; its failures name the files where they were meant to go.
  output_folder_ = placed;
  moved_to_ = placed.empty() ? final_folder : placed;
  if (!placed.empty() && !renderer_->ResultPath().empty()) result_path_ = Placed(renderer_->ResultPath());
  for (fs::path& path : writes_.Written) path = Placed(path);
  for (WriteFailure& failure : writes_.Failures) failure.Path = Placed(failure.Path);
}

fs::path TKestaFrameRenderer::Placed(const fs::path& path) const {
  if (moved_to_.empty()) return path;
  const fs::path relative = path.lexically_relative(renderer_->OutputFolder());
  if (relative.empty() || *relative.begin() == "..") return path;
  return relative == "." ? moved_to_ : moved_to_ / relative;
}

}  // namespace kesta
