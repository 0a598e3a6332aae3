#include "render/FileRenderer.h"

#include <exception>

#include "core/Error.h"
#include "core/Format.h"
#include "core/Platform.h"
#include "graphics/BitmapOps.h"
#include "render/OutputLocation.h"

namespace kesta {
namespace {

// The largest page the image encoders can hold in each direction.
constexpr std::int64_t kMaxPageSide = 65535;
// Pages beyond a gigabyte of pixels are refused rather than risking the memory.
constexpr std::int64_t kMaxPagePixels = std::int64_t{1} << 28;

}  // namespace

void TFileRenderer::BeginRender() {
  TFrameRenderer::BeginRender();
  output_folder_ = MakeOutputFolder(base_folder_, folder_name_);
  if (!collage_) return;
  const std::int64_t width = geometry_.PageWidth;
  const std::int64_t height = geometry_.PageHeight;
  if (width > kMaxPageSide || height > kMaxPageSide || width * height > kMaxPagePixels) {
    throw Error(FormatText("Collage page too large: %d x %d pixels", {width, height}));
  }
  page_.SetSize(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), OpaqueColor(page_back_color_));
}

void TFileRenderer::PrepareFrame() {
  page_index_ = frame_index_ / pictures_per_page_;
  TFrameRenderer::PrepareFrame();
}

void TFileRenderer::WriteFrame() {
  TFrameRenderer::WriteFrame();
  try {
    if (collage_) {
      file_name_ = root_name_ + "_Collage_" + PageIndexText() + file_ext_;
      output_path_ = output_folder_ / file_name_;
      PlaceOnPage(frame_index_);
      if (frame_index_ % pictures_per_page_ == pictures_per_page_ - 1) FlushPage();
    } else {
      file_name_ = root_name_ + FrameIndexText() + file_ext_;
      output_path_ = output_folder_ / file_name_;
      SaveImage(frame_, output_path_);
    }
  } catch (const std::exception& error) {
    // One unwritable frame or page must not end the run; the reason goes to the trace.
    DebugTrace("Cannot write to file: " + output_path_.string());
    DebugTrace(error.what(), ClassName());
  }
}

void TFileRenderer::EndRender() {
  TFrameRenderer::EndRender();
  // Only a page with unwritten thumbnails is flushed: after an early end the
  // last path may name a page already written, which must not be overwritten.
  if (collage_ && last_page_count_ != 0 && page_pending_) FlushPage();
  result_path_ = output_folder_;
  OpenResult();
}

void TFileRenderer::PlaceOnPage(std::int32_t frame_index) {
  MakeThumbnail();
  const CellOrigin cell = geometry_.Cell(frame_index % pictures_per_page_);
  DrawOpaque(page_, static_cast<std::int32_t>(cell.Left), static_cast<std::int32_t>(cell.Top), thumbnail_);
  page_pending_ = true;
}

void TFileRenderer::FlushPage() {
  DrawCaption(page_, watermark_text_, OpaqueColor(font_.Color), font_.Size / 30 + 1, watermark_position_);
  SaveImage(page_, output_path_);
  page_.Fill(OpaqueColor(page_back_color_));
  page_pending_ = false;
}

std::string TFileRenderer::WriteThumbnail() {
  std::string name = "tmb_" + root_name_ + FrameIndexText() + file_ext_;
  SaveImage(thumbnail_, output_folder_ / name);
  return name;
}

}  // namespace kesta
