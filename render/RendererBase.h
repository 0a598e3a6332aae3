#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "graphics/Bitmap32.h"
#include "graphics/CaptionFont.h"
#include "graphics/Kernel.h"
#include "media/MediaDetector.h"
#include "render/FrameComposer.h"
#include "render/ImageWriteQueue.h"
#include "render/RendererSettings.h"

namespace kesta {

class TFileSource;
class TSettings;
class OutputFolderClaims;

// The base of the renderer family: it coordinates one movie's run. It reads
// the settings once into a RendererSettings value, has a FrameComposer make
// each frame from the source's picture, and leaves to its subclasses what they
// write. The driver calls, in this order:
//   CreateRenderer, SetFont, ApplySettings, SetSource, SetPosition, SetFrameIndex(0),
//   SetFrameTotal, SetFont, BeginRender, then per frame PrepareFrame, WriteFrame,
//   SetFrameIndex(i + 1), SetPosition(next), ReleaseFrameImage, and at last EndRender
//   (also after a frame failed). The base class grabs and composes frames and writes nothing.
//
// Frames are grabbed through the source's GetFrameBitmap. The source's frame
// cache is the other route to a picture; only SeekFrame asks for it, and the
// driver never calls SeekFrame.
class TFrameRenderer {
public:
  // A new renderer for a "Renderer" value: 0 file sequence, 1 HTML index page,
  // 2 web gallery, 3-5 HTML index page, 6 composes only, 7 web thumbnail track;
  // any other value a file sequence.
  static std::unique_ptr<TFrameRenderer> CreateRenderer(std::int32_t kind);

  TFrameRenderer();
  virtual ~TFrameRenderer();
  TFrameRenderer(const TFrameRenderer&) = delete;
  TFrameRenderer& operator=(const TFrameRenderer&) = delete;

  // The caption font of the frame counter and the watermark.
  const TCaptionFont& Font() const { return font_; }
  void SetFont(const TCaptionFont& font) { font_ = font; }

  // Reads every renderer setting from the store. A value that is not a number
  // throws the conversion error.
  void ApplySettings(const TSettings& settings);
  // The folder that "IndexLocation" 5 puts the output folder in.
  void SetCustomFolder(const std::filesystem::path& folder) { custom_folder_ = folder; }
  // The batch's folder claims (not owned; may be null): with them the output
  // folder is one that no earlier movie of the batch wrote to.
  void SetFolderClaims(OutputFolderClaims* claims) { folder_claims_ = claims; }
  // Attaches the movie (not owned; may be null) and derives the output names from its file name.
  void SetSource(TFileSource* source);
  void SetFrameTotal(std::int32_t count);
  void SetFrameIndex(std::int32_t index) { frame_index_ = index; }
  void SetPosition(std::int64_t position) { position_ = position; }
  // The position of the capture after the current one, empty for the last:
  // a blank frame moves less than half the way towards it.
  void SetNextPosition(std::optional<std::int64_t> position) { next_position_ = position; }
  // What the output should say about the movie beyond its frames (that it could
  // be read only in part); set before EndRender.
  const std::string& Warning() const { return warning_; }
  void SetWarning(std::string warning) { warning_ = std::move(warning); }
  // Frees what the last grab holds beyond the composed frame.
  void ReleaseFrameImage();

  // Creates the output folder and starts the output documents; throws
  // "Cannot create: <folder>" when the folder cannot be made.
  virtual void BeginRender();
  // Grabs the frame at Position, scales it to the output size and stamps its
  // captions. Throws UnreadableRest when the movie's pictures end before Position.
  virtual void PrepareFrame();
  // Writes what the current frame contributes to the output.
  virtual void WriteFrame();
  // Finishes the output documents and opens the result; writes the pictures
  // still queued first.
  virtual void EndRender();
  // Writes every picture still queued, in order. A failure that ends the run
  // is thrown; the pictures queued after it are not written.
  void FinishWrites();
  // The frame whose picture could not be written and so ended the run; the
  // frames before it are done. Empty while no write failed that way.
  std::optional<std::int32_t> FailedFrame() const { return failed_frame_; }
  // Moves to a frame and asks the source to seek its cache there.
  virtual void SeekFrame(std::int64_t position);

  // The settings as read by ApplySettings (defaults before).
  const RendererSettings& Settings() const { return settings_; }
  // Whether this run stacks thumbnails in pages; the renderers with thumbnail
  // files switch it off, whatever the setting says.
  bool Collage() const { return settings_.Collage; }
  // The watermark goes on every frame unless it goes on the collage pages.
  bool WatermarkEachFrame() const { return !settings_.Collage; }
  // Frame numbers in file names without zero fill (the web gallery).
  bool PlainIndexNumbers() const { return plain_index_numbers_; }
  // The kernel "Resampler" chose; null until ApplySettings.
  const TCustomKernel* Kernel() const { return composer_ ? &composer_->Kernel() : nullptr; }
  std::uint32_t OutlineColor() const { return composer_ ? composer_->OutlineColor() : 0; }

  // The movie's own frame the current picture shows (after any move away from
  // a blank frame); empty before a picture was grabbed.
  const std::optional<ShownFrame>& CapturedFrame() const { return captured_frame_; }
  // The blank frame the current capture moved away from; empty when it did not move.
  const std::optional<ShownFrame>& MovedFrom() const { return moved_from_; }
  // "Frame <n> in place of blank frame <m>" when the current capture moved; empty otherwise.
  std::string MovedCaptureNote() const;

  // The composed current frame; opaque black at the output size until a picture was grabbed.
  const Bitmap32& Frame() const { return frame_; }
  const Bitmap32& Thumbnail() const { return thumbnail_; }
  // What EndRender opened: the output folder, index.html or gallery.xml.
  const std::filesystem::path& ResultPath() const { return result_path_; }
  const std::filesystem::path& OutputFolder() const { return output_folder_; }
  const std::filesystem::path& BaseFolder() const { return base_folder_; }
  const std::filesystem::path& SourceFileName() const { return source_file_name_; }
  const std::string& RootName() const { return root_name_; }
  const std::string& FolderName() const { return folder_name_; }

  std::int64_t Position() const { return position_; }
  std::int32_t FrameIndex() const { return frame_index_; }
  std::int32_t FrameTotal() const { return frame_total_; }
  std::int32_t PageCount() const { return page_count_; }
  std::int32_t LastPageCount() const { return last_page_count_; }
  // The collage page of the current frame (0 before ApplySettings).
  std::int32_t PageIndex() const {
    return settings_.PicturesPerPage > 0 ? frame_index_ / settings_.PicturesPerPage : 0;
  }

protected:
  // The class name DebugTrace reports as the sender.
  virtual std::string_view ClassName() const { return "TFrameRenderer"; }

  // Stores the movie's path and derives RootName and FolderName from it.
  virtual void SetSourceFileName(const std::filesystem::path& path);
  // Makes Path the result and opens it with the desktop's default program.
  void OpenResult(const std::filesystem::path& path);

  // OutputFolder = BaseFolder + "Index of " + FolderName, created when missing.
  void CreateOutputFolder();
  TFileSource* Source() const { return source_; }
  void SetCollage(bool collage) { settings_.Collage = collage; }
  void SetPlainIndexNumbers(bool plain) { plain_index_numbers_ = plain; }
  // The composer of this run; an error when ApplySettings has not run.
  const FrameComposer& Composer() const;
  // Scales the composed Frame to the thumbnail size and draws its border.
  void MakeThumbnail();
  // Queues a bitmap for the file at path with the renderer's quality: it is
  // encoded beside the next frames and written in order. Written runs once the
  // file is there; Failed gets the reason it is not (by default it rethrows,
  // which ends the run).
  void SaveImage(const Bitmap32& bitmap, const std::filesystem::path& path, ImageWriteQueue::Written written = {},
                 ImageWriteQueue::Failed failed = RethrowFailure);
  // Traces that the file at path could not be written, and why, and goes on.
  ImageWriteQueue::Failed TraceFailure(const std::filesystem::path& path) const;
  static void RethrowFailure(std::exception_ptr failure) { std::rethrow_exception(failure); }
  // RootName + FrameIndexText + FileExt, with Prefix in front.
  std::string FrameFileName(std::string_view prefix = {}) const;
  // The page part of a collage file name, zero filled to the digits of PageCount.
  std::string PageIndexText() const;

private:
  // Replaces a blank grabbed picture by the nearest frame that is not blank
  // within reach of the previous capture's frame and the next capture's.
  void SkipBlankFrame(const std::optional<ShownFrame>& previous);

  RendererSettings settings_;
  TCaptionFont font_;
  std::unique_ptr<FrameComposer> composer_;
  TFileSource* source_ = nullptr;
  bool plain_index_numbers_ = false;

  std::filesystem::path source_file_name_;
  std::filesystem::path custom_folder_;
  OutputFolderClaims* folder_claims_ = nullptr;
  std::filesystem::path base_folder_;
  std::filesystem::path output_folder_;
  std::filesystem::path result_path_;
  std::string root_name_;
  std::string folder_name_;
  std::string warning_;

  std::int64_t position_ = 0;
  std::optional<std::int64_t> next_position_;
  std::optional<ShownFrame> captured_frame_;
  std::optional<ShownFrame> moved_from_;
  std::int32_t frame_index_ = 0;
  std::int32_t frame_total_ = 0;
  std::int32_t page_count_ = 0;
  std::int32_t last_page_count_ = 0;

  ImageWriteQueue writes_;
  std::optional<std::int32_t> failed_frame_;
  Bitmap32 source_bitmap_;
  Bitmap32 frame_;
  Bitmap32 thumbnail_;
};

}  // namespace kesta
