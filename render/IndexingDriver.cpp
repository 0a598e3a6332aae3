#include "render/IndexingDriver.h"

#include <exception>
#include <optional>

#include "core/Error.h"
#include "core/Platform.h"
#include "core/SettingReaders.h"
#include "media/FileSource.h"
#include "render/RendererBase.h"
#include "render/UnreadableRest.h"

namespace kesta {
namespace {

constexpr std::string_view kClassName = "TKestaFrameRenderer";

}  // namespace

TKestaFrameRenderer::TKestaFrameRenderer(RendererFactory factory)
    : factory_(factory ? std::move(factory) : RendererFactory(&TFrameRenderer::CreateRenderer)) {}

TKestaFrameRenderer::~TKestaFrameRenderer() = default;

void TKestaFrameRenderer::SetFrameIndex(std::int32_t index) {
  frame_index_ = index;
  if (renderer_) renderer_->SetFrameIndex(index);
}

void TKestaFrameRenderer::SetPosition(std::int64_t position) {
  position_ = position;
  if (renderer_) renderer_->SetPosition(position);
}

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

void TKestaFrameRenderer::Execute() {
  if (!renderer_) throw Error("The indexing driver was not set up");
  SetPosition(schedule_.FirstFrame());
  SetFrameIndex(0);
  OpenSource();
  StartRenderer();
  try {
    while (frame_index_ < frame_total_) {
      // Drawn before the grab (in the same order as ever), so a blank frame
      // knows how far it may move towards the next capture.
      const std::int64_t next_position = schedule_.Position(frame_index_ + 1, *random_);
      renderer_->SetNextPosition(frame_index_ + 1 < frame_total_ ? std::optional(next_position) : std::nullopt);
      try {
        RetrieveFrame();
      } catch (const UnreadableRest& rest) {
        // The captures from here on would repeat the last readable picture: the
        // output keeps the frames done and says why it ends early.
        warning_ = rest.what();
        renderer_->SetWarning(warning_);
        break;
      }
      RenderFrame();
      if (on_progress_) on_progress_(*this, frame_index_, frame_total_);
      SetFrameIndex(frame_index_ + 1);
      SetPosition(next_position);
      ReleaseFrame();
      if (process_messages_) process_messages_();
    }
  } catch (...) {
    // The renderer closes its output with the frames done before the error travels on.
    FinishRenderer();
    throw;
  }
  FinishRenderer();
}

std::filesystem::path TKestaFrameRenderer::OutputFolder() const {
  return renderer_ ? renderer_->OutputFolder() : std::filesystem::path();
}

std::filesystem::path TKestaFrameRenderer::ResultPath() const {
  return renderer_ ? renderer_->ResultPath() : std::filesystem::path();
}

std::string TKestaFrameRenderer::FolderName() const { return renderer_ ? renderer_->FolderName() : std::string(); }

void TKestaFrameRenderer::OpenSource() {
  if (source_ != nullptr) {
    if (!source_opened_) source_->SetOpen(true);
  } else {
    DebugTrace("File Source not assigned in OpenSource()", kClassName);
  }
}

void TKestaFrameRenderer::RetrieveFrame() {
  renderer_->PrepareFrame();
  bitmap_ = &renderer_->Frame();
}

void TKestaFrameRenderer::RenderFrame() { renderer_->WriteFrame(); }

void TKestaFrameRenderer::StartRenderer() {
  renderer_->SetFrameTotal(frame_total_);
  renderer_->SetFont(font_ != nullptr ? *font_ : default_font_);
  renderer_->BeginRender();
}

void TKestaFrameRenderer::ReleaseFrame() { renderer_->ReleaseFrameImage(); }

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
  if (const std::optional<std::int32_t> failed = renderer_->FailedFrame(); failed && *failed < frame_index_) {
    SetFrameIndex(*failed);
  }
  if (on_progress_) on_progress_(*this, frame_index_, frame_total_);
  renderer_->EndRender();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace kesta
