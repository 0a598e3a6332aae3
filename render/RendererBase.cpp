#include "render/RendererBase.h"

#include <system_error>

#include "core/AtomicFileWriter.h"
#include "core/Error.h"
#include "core/Format.h"
#include "core/Globals.h"
#include "core/Platform.h"
#include "graphics/BlankPicture.h"
#include "graphics/ImageFile.h"
#include "media/FileSource.h"
#include "render/BlankFrameSearch.h"
#include "render/OutputLocation.h"
#include "render/OutputNames.h"
#include "render/StagingFolder.h"
#include "render/TextFile.h"
#include "render/UnreadableRest.h"

namespace kesta {
namespace fs = std::filesystem;
namespace {

constexpr const char* kSettingsNotApplied = "Renderer settings not applied";

}  // namespace

TFrameRenderer::TFrameRenderer() = default;
TFrameRenderer::~TFrameRenderer() = default;

void TFrameRenderer::ApplySettings(const TSettings& settings) {
  settings_ = RendererSettings::Read(settings);
  composer_ = std::make_unique<FrameComposer>(settings_, font_);
}

std::int32_t TFrameRenderer::PageCount(std::int32_t frame_total) const {
  return CeilDiv(frame_total, settings_.PicturesPerPage);
}

void TFrameRenderer::BeginRender(std::int32_t) {
  if (!composer_) throw Error(kSettingsNotApplied);
  composer_->ChooseOutlineColor();
  base_folder_ = BaseFolderFor(settings_.IndexLocation, source_file_name_, custom_folder_);
}

void TFrameRenderer::CreateOutputFolder() {
  MakeLocationFolder(settings_.IndexLocation, base_folder_);
  const fs::path folder = ResultFolderFor(base_folder_, folder_name_, source_file_name_, folder_claims_);
  staging_ = StagingFolder::Create(folder / "", MovieIdentity(source_file_name_));
  final_folder_ = folder / "";
  output_folder_ = staging_.Path();
}

void TFrameRenderer::SetSource(TFileSource* source) {
  source_ = source;
  if (source_ != nullptr) SetSourceFileName(source_->FileName());
}

void TFrameRenderer::PrepareFrame(FrameCapture& frame, const std::optional<ShownFrame>& previous) {
  const RendererSettings& s = settings_;
  frame.Captured.reset();
  frame.MovedFrom.reset();
  frame.BlankKept = false;
  if (source_ == nullptr) {
    frame.Picture.SetSize(s.FrameWidth, s.FrameHeight, 0xFF000000u);
    return;
  }
  // The source may serve other runs in between: each grab says how it wants its frame.
  source_->SetQuickLook(s.QuickLook);
  const bool fresh = source_->GetFrameBitmap(source_bitmap_, frame.Position);
  // The frame the picture shows, in the movie's own numbering; a movie without
  // pictures counts at the nominal rate.
  frame.Captured = source_->LastShownFrame();
  if (fresh && frame.Captured && frame.Captured->past_readable_end) throw UnreadableRest(frame.Captured->start);
  if (fresh && frame.Captured && s.SkipBlankFrames) SkipBlankFrame(frame, previous);
  // Before any picture was grabbed the frame is black.
  Bitmap32 black;
  if (source_bitmap_.Empty()) black.SetSize(s.FrameWidth, s.FrameHeight, 0xFF000000u);
  const Bitmap32& grabbed = source_bitmap_.Empty() ? black : source_bitmap_;
  const std::optional<ShownFrame>& shown = frame.Captured;
  std::string counter;
  if (s.FrameCounter == FrameCounterKind::Time) {
    counter = shown ? source_->ShownFrameTimeText(*shown) : source_->FrameTimeText(frame.Position);
  }
  if (s.FrameCounter == FrameCounterKind::FrameNumber) counter = std::to_string(shown ? shown->index : frame.Position);
  frame.Picture = Composer().Compose(grabbed, counter, s.ActivateWatermark && WatermarkEachFrame());
}

void TFrameRenderer::SkipBlankFrame(FrameCapture& frame, const std::optional<ShownFrame>& previous) {
  if (!IsBlankPicture(source_bitmap_)) return;
  const ShownFrame blank = *frame.Captured;
  std::optional<std::int64_t> next;
  if (frame.NextPosition) next = source_->PlannedFrame(*frame.NextPosition).index;
  std::optional<std::int64_t> before;
  if (previous) before = previous->index;
  const StreamFacts& facts = source_->Facts();
  const BlankSearchReach reach = BlankSearchReachOf(blank.index, before, next, facts.MovieFrameCount - 1);
  std::optional<GrabbedFrame> found =
      NearestNonBlankFrame(blank, reach, [this](std::int64_t index) -> std::optional<GrabbedFrame> {
        GrabbedFrame grabbed;
        if (!source_->GetMovieFrameBitmap(grabbed.Picture, index)) return std::nullopt;
        const std::optional<ShownFrame> shown = source_->LastShownFrame();
        if (!shown) return std::nullopt;
        grabbed.Shown = *shown;
        return grabbed;
      });
  if (!found) {
    frame.BlankKept = true;
    return;
  }
  source_bitmap_ = std::move(found->Picture);
  frame.Captured = found->Shown;
  frame.MovedFrom = blank;
}

std::string TFrameRenderer::BlankCaptureNote(const CaptureRecord& capture) {
  if (capture.BlankKept && capture.Captured) {
    return FormatText("Frame %d stays blank: no frame within reach is not blank", {capture.Captured->index});
  }
  if (!capture.MovedFrom || !capture.Captured) return {};
  return FormatText("Frame %d in place of blank frame %d", {capture.Captured->index, capture.MovedFrom->index});
}

void TFrameRenderer::SeekFrame(std::int64_t position) {
  if (source_ != nullptr) source_->SeekCachedFrame(position);
}

const FrameComposer& TFrameRenderer::Composer() const {
  if (!composer_) throw Error(kSettingsNotApplied);
  return *composer_;
}

void TFrameRenderer::SaveImage(const Bitmap32& bitmap, const fs::path& path, std::optional<std::int32_t> ends_run_at,
                               ImageWriteQueue::Written written) {
  writes_.Submit(
      bitmap, path, settings_.Quality,
      [this, path, written = std::move(written)] {
        ++writes_log_.Pictures;
        writes_log_.Written.push_back(path);
        if (written) written();
      },
      [this, ends_run_at](std::exception_ptr failure) {
        try {
          std::rethrow_exception(failure);
        } catch (const CannotWrite& error) {
          ++writes_log_.Pictures;
          RecordFailure(error, true);
          if (!ends_run_at) return;
          failed_frame_ = ends_run_at;
          throw;
        } catch (...) {
          // Not a file that could not be written (out of memory): the run ends.
          if (ends_run_at) failed_frame_ = ends_run_at;
          throw;
        }
      });
}

void TFrameRenderer::RecordFailure(const CannotWrite& failure, bool picture) {
  writes_log_.Failures.push_back({failure.Path(), failure.Reason(), picture});
  DebugTrace(failure.what(), ClassName());
}

void TFrameRenderer::SaveText(const fs::path& path, std::string_view bytes) {
  try {
    ReplaceFileContent(path, bytes);
  } catch (const CannotWrite& error) {
    RecordFailure(error, false);
    throw;
  }
  writes_log_.Written.push_back(path);
}

void TFrameRenderer::FinishWrites() { writes_.WriteAll(); }

void TFrameRenderer::WriteFrame(const FrameCapture& frame) {
  if (frame.Picture.Empty()) DebugTrace("Empty Bitmap", ClassName());
}

void TFrameRenderer::EndRender(const std::string&) { FinishWrites(); }

void TFrameRenderer::SetSourceFileName(const fs::path& path) {
  source_file_name_ = path;
  root_name_ = RootNameOf(path);
  folder_name_ = FolderPath(root_name_);
}

std::string TFrameRenderer::FrameFileName(const FrameCapture& frame, std::string_view prefix) const {
  return std::string(prefix) + root_name_ + IndexText(frame.Capture, frame.Total, plain_index_numbers_) +
         settings_.FileExt;
}

std::string TFrameRenderer::PageIndexText(const FrameCapture& frame) const {
  return IndexText(PageIndex(frame), PageCount(frame.Total), false);
}

}  // namespace kesta
