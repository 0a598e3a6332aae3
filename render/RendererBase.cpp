#include "render/RendererBase.h"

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
  frame_.SetSize(settings_.FrameWidth, settings_.FrameHeight, 0xFF000000u);
}

void TFrameRenderer::SetFrameTotal(std::int32_t count) {
  frame_total_ = count;
  page_count_ = CeilDiv(count, settings_.PicturesPerPage);
  last_page_count_ = count % settings_.PicturesPerPage;
}

void TFrameRenderer::BeginRender() {
  if (!composer_) throw Error(kSettingsNotApplied);
  composer_->ChooseOutlineColor();
  base_folder_ = BaseFolderFor(settings_.IndexLocation, source_file_name_, custom_folder_);
}

void TFrameRenderer::CreateOutputFolder() {
  fs::path folder = OutputFolderPath(base_folder_, folder_name_);
  if (folder_claims_ != nullptr) folder = folder_claims_->Claim(folder);
  MakeLocationFolder(settings_.IndexLocation, base_folder_);
  output_folder_ = MakeOutputFolder(folder);
}

void TFrameRenderer::SetSource(TFileSource* source) {
  source_ = source;
  if (source_ != nullptr) SetSourceFileName(source_->FileName());
}

void TFrameRenderer::ReleaseFrameImage() {
  // The grabbed picture is kept: a later failed grab repeats it. It is the only
  // copy, so there is nothing else to free.
}

void TFrameRenderer::PrepareFrame() {
  if (source_ == nullptr) return;
  const bool fresh = source_->GetFrameBitmap(source_bitmap_, position_);
  // The frame the picture shows, in the movie's own numbering; a movie without
  // pictures counts at the nominal rate.
  const std::optional<ShownFrame> previous = captured_frame_;
  captured_frame_ = source_->LastShownFrame();
  moved_from_.reset();
  if (fresh && captured_frame_ && captured_frame_->past_readable_end) throw UnreadableRest(captured_frame_->start);
  if (fresh && captured_frame_ && settings_.SkipBlankFrames) SkipBlankFrame(previous);
  const std::optional<ShownFrame>& shown = captured_frame_;
  // Before any picture was grabbed the frame is black.
  Bitmap32 black;
  if (source_bitmap_.Empty()) black.SetSize(settings_.FrameWidth, settings_.FrameHeight, 0xFF000000u);
  const Bitmap32& grabbed = source_bitmap_.Empty() ? black : source_bitmap_;
  std::string counter;
  if (settings_.FrameCounter == FrameCounterKind::Time) {
    counter = shown ? source_->ShownFrameTimeText(*shown) : source_->FrameTimeText(position_);
  }
  if (settings_.FrameCounter == FrameCounterKind::FrameNumber) counter = std::to_string(shown ? shown->index : position_);
  frame_ = Composer().Compose(grabbed, counter, settings_.ActivateWatermark && WatermarkEachFrame());
}

void TFrameRenderer::SkipBlankFrame(const std::optional<ShownFrame>& previous) {
  if (!IsBlankPicture(source_bitmap_)) return;
  const ShownFrame blank = *captured_frame_;
  std::optional<std::int64_t> next;
  if (next_position_) next = source_->PlannedFrame(*next_position_).index;
  std::optional<std::int64_t> before;
  if (previous) before = previous->index;
  const StreamFacts& facts = source_->Facts();
  const BlankSearchReach reach = BlankSearchReachOf(blank.index, facts.MovieFrameRate.Value(), before, next,
                                                    facts.MovieFrameCount - 1);
  std::optional<GrabbedFrame> found =
      NearestNonBlankFrame(blank, reach, [this](std::int64_t index) -> std::optional<GrabbedFrame> {
        GrabbedFrame frame;
        if (!source_->GetMovieFrameBitmap(frame.Picture, index)) return std::nullopt;
        const std::optional<ShownFrame> shown = source_->LastShownFrame();
        if (!shown) return std::nullopt;
        frame.Shown = *shown;
        return frame;
      });
  if (!found) return;
  source_bitmap_ = std::move(found->Picture);
  captured_frame_ = found->Shown;
  moved_from_ = blank;
}

std::string TFrameRenderer::MovedCaptureNote() const {
  if (!moved_from_ || !captured_frame_) return {};
  return FormatText("Frame %d in place of blank frame %d", {captured_frame_->index, moved_from_->index});
}

void TFrameRenderer::SeekFrame(std::int64_t position) {
  position_ = position;
  if (source_ != nullptr) source_->SeekCachedFrame(position);
}

const FrameComposer& TFrameRenderer::Composer() const {
  if (!composer_) throw Error(kSettingsNotApplied);
  return *composer_;
}

void TFrameRenderer::MakeThumbnail() { thumbnail_ = Composer().Thumbnail(frame_); }

void TFrameRenderer::SaveImage(const Bitmap32& bitmap, const fs::path& path, ImageWriteQueue::Written written,
                               ImageWriteQueue::Failed failed) {
  writes_.Submit(bitmap, path, settings_.Quality, std::move(written),
                 [this, failed = std::move(failed), frame = frame_index_](std::exception_ptr failure) {
                   try {
                     failed ? failed(failure) : std::rethrow_exception(failure);
                   } catch (...) {
                     failed_frame_ = frame;
                     throw;
                   }
                 });
}

ImageWriteQueue::Failed TFrameRenderer::TraceFailure(const fs::path& path) const {
  return [this, path](std::exception_ptr failure) {
    DebugTrace("Cannot write to file: " + path.string());
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& error) {
      DebugTrace(error.what(), ClassName());
    }
  };
}

void TFrameRenderer::FinishWrites() { writes_.WriteAll(); }

void TFrameRenderer::WriteFrame() {
  if (frame_.Empty()) DebugTrace("Empty Bitmap", ClassName());
}

void TFrameRenderer::EndRender() { FinishWrites(); }

void TFrameRenderer::SetSourceFileName(const fs::path& path) {
  source_file_name_ = path;
  root_name_ = RootNameOf(path);
  folder_name_ = FolderPath(root_name_);
}

void TFrameRenderer::OpenResult(const fs::path& path) {
  result_path_ = path;
  OpenDocument(result_path_);
}

std::string TFrameRenderer::FrameFileName(std::string_view prefix) const {
  return std::string(prefix) + root_name_ + IndexText(frame_index_, frame_total_, plain_index_numbers_) +
         settings_.FileExt;
}

std::string TFrameRenderer::PageIndexText() const { return IndexText(PageIndex(), page_count_, false); }

}  // namespace kesta
