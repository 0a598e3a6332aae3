/*
 * Holds the state and shared steps of a renderer: settings are read into fields, a source is
 * attached, and each frame is grabbed, scaled and captioned in frame_. The order matters:
 * ApplySettings supplies the kernel, sizes and page counts that SetFrameTotal, BeginRender and
 * PrepareFrame rely on. Saving and thumbnail making are offered as helpers; the WriteFrame and
 * EndRender here produce no output.
 */
#include "render/FrameRenderer.h"

#include <algorithm>

#include "core/Convert.h"
#include "core/Error.h"
#include "core/Globals.h"
#include "core/Platform.h"
#include "core/Settings.h"
#include "graphics/BitmapOps.h"
#include "graphics/CaptionLayout.h"
#include "graphics/ImageFile.h"
#include "graphics/Resampler.h"
#include "graphics/Thumbnail.h"
#include "media/FileSource.h"
#include "render/OutputLocation.h"
#include "render/OutputNames.h"
#include "render/ThumbnailSize.h"

namespace kesta {
namespace fs = std::filesystem;
namespace {

// Thrown by BeginRender and ActiveKernel, the two places that check whether ApplySettings has run.
constexpr const char* kSettingsNotApplied = "Renderer settings not applied";

std::int32_t ReadInteger(const TSettings& settings, std::string_view key) { return StrToInt(settings.ReadValue(key)); }

// Encoder quality of an "OutputQuality" value: Normal, Best, Medium, Low, Poor.
std::int32_t QualityFor(std::int32_t index) {
  // Index 0 and every unlisted value get 85, so an unknown setting falls back to Normal instead of
  // failing.
  switch (index) {
    case 1: return 100;
    case 2: return 60;
    case 3: return 25;
    case 4: return 10;
    default: return 85;
  }
}

}  // namespace

TFrameRenderer::TFrameRenderer() = default;
TFrameRenderer::~TFrameRenderer() = default;

// Later steps build on earlier ones: the aspect needs the frame size, the thumbnail size needs the
// aspect, and the geometry needs the thumbnail size and the grid. Keep that order when adding
// settings.
void TFrameRenderer::ApplySettings(const TSettings& settings) {
  settings_ = &settings;
  quality_index_ = ReadInteger(settings, "OutputQuality");
  quality_ = QualityFor(quality_index_);
  activate_watermark_ = ReadInteger(settings, "ActivateWatermark") != 0;
  watermark_text_ = settings.ReadValue("Watermark");
  watermark_position_ = ReadInteger(settings, "WatermarkPosition");
  frame_counter_ = ReadInteger(settings, "FrameCounterWatermark");
  description_ = settings.ReadValue("Description");
  frame_width_ = ReadInteger(settings, "FrameWidth");
  frame_height_ = ReadInteger(settings, "FrameHeight");
  SetResampler(ReadInteger(settings, "Resampler"));
  quality_index_ = ReadInteger(settings, "OutputQuality");
  quality_ = QualityFor(quality_index_);
  file_type_ = ReadInteger(settings, "FileType");
  // Any other file type leaves the extension as it was, ".jpg" on a new renderer.
  if (file_type_ == 0) file_ext_ = ".jpg";
  if (file_type_ == 1) file_ext_ = ".png";
  if (file_type_ == 2) file_ext_ = ".gif";
  page_back_color_ = ColorValueFromText(settings.ReadValue("PageBackColor"));
  thumbnail_size_type_ = ReadInteger(settings, "ThumbnailSizeType");
  if (thumbnail_size_type_ != 1) thumbnail_size_type_ = 0;  // the sizing the dialog offers first
  // Height per unit of width: 640 x 360 gives 0.5625. Without a positive width it is that of a 4:3
  // picture, which also avoids dividing by zero.
  aspect_ = frame_width_ > 0 ? static_cast<double>(frame_height_) / frame_width_ : 0.75;
  // The two sizing types keep their number under separate keys; only the active one is read.
  thumb_size_ = ReadInteger(settings, thumbnail_size_type_ == 0 ? "ThumbSize" : "ThumbWidth");
  const ThumbnailSize thumb = ThumbnailSizeFor(thumbnail_size_type_, thumb_size_, frame_width_, aspect_);
  thumb_width_ = thumb.Width;
  thumb_height_ = thumb.Height;
  // At least one row and one column keep pictures_per_page_ from being 0 in SetFrameTotal's
  // divisions.
  rows_per_page_ = std::max(1, ReadInteger(settings, "RowsPerPage"));
  pictures_per_row_ = std::max(1, ReadInteger(settings, "PicturesPerRow"));
  pictures_per_page_ = pictures_per_row_ * rows_per_page_;
  SetCollage(ReadInteger(settings, "Collage") != 0);
  geometry_ = CollageGeometry::For(thumb_width_, thumb_height_, pictures_per_row_, rows_per_page_);
  frame_.SetSize(std::max(0, frame_width_), std::max(0, frame_height_), 0xFF000000u);
}

// Needs ApplySettings first, since it divides by pictures_per_page_. With 12 per page, 50 frames
// make 5 pages and a last count of 2; 48 frames make 4 pages and a last count of 0, which means
// the last page is full.
void TFrameRenderer::SetFrameTotal(std::int32_t count) {
  frame_total_ = count;
  page_count_ = CeilDiv(count, pictures_per_page_);
  last_page_count_ = count % pictures_per_page_;
}

// In collage mode the single frames go without a watermark; PrepareFrame checks this flag.
void TFrameRenderer::SetCollage(bool collage) {
  collage_ = collage;
  watermark_each_frame_ = !collage;
}

void TFrameRenderer::BeginRender() {
  // Chosen at this point because the font may be set again after ApplySettings.
  ChooseOutlineColor();
  if (settings_ == nullptr) throw Error(kSettingsNotApplied);
  // Read from the store only now, which is one reason the store must outlive the renderer.
  index_location_ = ReadInteger(*settings_, "IndexLocation");
  base_folder_ = BaseFolderFor(index_location_, source_file_name_, custom_folder_);
}

void TFrameRenderer::SetSource(TFileSource* source) {
  source_ = source;
  // Detaching with null keeps the names derived from the previous movie.
  if (source_ != nullptr) SetSourceFileName(source_->FileName());
}

void TFrameRenderer::ReleaseFrameImage() {
  // The grabbed picture is kept: a later failed grab repeats it. It is the only
  // copy, so there is nothing else to free.
}

void TFrameRenderer::SetResampler(std::int32_t number) {
  resampler_index_ = number;
  kernel_ = CreateKernel(number);
}

void TFrameRenderer::ChooseOutlineColor() { outline_color_ = kesta::ChooseOutlineColor(font_.Color); }

// Without a source the frame stays as it is. Otherwise the captions come after the scaling, so
// they are drawn at output resolution and are not resampled.
void TFrameRenderer::PrepareFrame() {
  if (source_ == nullptr) return;
  GrabFrame();
  if (frame_.Width() != frame_width_ || frame_.Height() != frame_height_) {
    // Moved out because frame_ becomes the target of the scaling while the grabbed pixels are
    // still being read.
    const Bitmap32 grabbed = std::move(frame_);
    frame_ = Bitmap32(std::max(0, frame_width_), std::max(0, frame_height_));
    Resample(grabbed, frame_, ActiveKernel());
  }
  const std::uint32_t color = OpaqueColor(font_.Color);
  // 1 stamps the frame's time, 2 its raw position; any other value stamps no counter.
  if (frame_counter_ == 1) DrawCaption(frame_, source_->FrameTimeText(position_), color, 1, 0);
  if (frame_counter_ == 2) DrawCaption(frame_, std::to_string(position_), color, 1, 0);
  if (activate_watermark_ && watermark_each_frame_) DrawCaption(frame_, watermark_text_, color, 1, watermark_position_);
}

void TFrameRenderer::GrabFrame() {
  if (source_ == nullptr) return;
  source_->GetFrameBitmap(source_bitmap_, position_);
  if (source_bitmap_.Empty()) {
    // Nothing was ever grabbed: show black at the output size.
    frame_.SetSize(std::max(0, frame_width_), std::max(0, frame_height_), 0xFF000000u);
  } else {
    // A copy, so the scaling and captions applied to frame_ never touch the picture kept for a
    // repeated grab.
    frame_ = source_bitmap_;
  }
}

void TFrameRenderer::SeekFrame(std::int64_t position) {
  position_ = position;
  if (source_ != nullptr) source_->SeekCachedFrame(position);
}

void TFrameRenderer::DrawCaption(Bitmap32& bitmap, std::string_view text, std::uint32_t color,
                                 std::int32_t outline_width, std::int32_t position) {
  kesta::DrawCaption(bitmap, text, font_, color, outline_color_, outline_width, position, collage_, geometry_.MarginX);
}

// Works from the composed frame, so the thumbnail shows the captions too; call it after
// PrepareFrame.
void TFrameRenderer::MakeThumbnail() {
  kesta::MakeThumbnail(frame_, thumbnail_, thumb_width_, thumb_height_, ActiveKernel());
}

const TCustomKernel& TFrameRenderer::ActiveKernel() const {
  if (!kernel_) throw Error(kSettingsNotApplied);
  return *kernel_;
}

void TFrameRenderer::SaveImage(const Bitmap32& bitmap, const fs::path& path) const {
  kesta::SaveImage(bitmap, path, quality_);
}

// An empty frame is only traced, not treated as an error.
void TFrameRenderer::WriteFrame() {
  if (frame_.Empty()) DebugTrace("Empty Bitmap", ClassName());
}

void TFrameRenderer::EndRender() {}

// The folder name is built from the root name, so the root name has to be set first.
void TFrameRenderer::SetSourceFileName(const fs::path& path) {
  source_file_name_ = path;
  root_name_ = RootNameOf(path);
  folder_name_ = FolderPath(root_name_);
}

void TFrameRenderer::OpenResult() { OpenDocument(result_path_); }

std::string TFrameRenderer::FrameIndexText() const {
  return IndexText(frame_index_, frame_total_, plain_index_numbers_);
}

// Page numbers ignore plain_index_numbers_ and are always zero filled, unlike frame numbers.
std::string TFrameRenderer::PageIndexText() const { return IndexText(page_index_, page_count_, false); }

}  // namespace kesta
