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
#include "render/FrameCapture.h"
#include "render/FrameComposer.h"
#include "render/ImageWriteQueue.h"
#include "render/RendererSettings.h"
#include "render/StagingFolder.h"
#include "render/WriteLog.h"

namespace kesta {

class CannotWrite;
class TFileSource;
class TSettings;
class OutputFolderClaims;

// The base of the renderer family: it writes one movie's output. It reads the
// settings once into a RendererSettings value and has a FrameComposer make
// each frame from the source's picture; its subclasses decide what they write.
// The driver (render/IndexingDriver.h) owns the run: it hands every capture in
// as a FrameCapture value, so a renderer holds no copy of the loop's state.
// Everything a renderer writes goes into a staging folder beside the final
// one; the driver moves it into place when the run ends. Nothing here opens
// a result: the fronts do.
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

  // Starts the output of a run of FrameTotal captures: creates the staging
  // folder and the output documents. Throws "Cannot create: <final folder>"
  // when the folder cannot be made.
  virtual void BeginRender(std::int32_t frame_total);
  // Grabs the picture at Frame.Position, fills in the frame it shows (moved off
  // a blank frame when asked, within reach of Previous, the frame the capture
  // before showed, and of Frame.NextPosition) and composes Frame.Picture.
  // Throws UnreadableRest when the movie's pictures end before Frame.Position.
  virtual void PrepareFrame(FrameCapture& frame, const std::optional<ShownFrame>& previous);
  // Writes what the capture contributes to the output.
  virtual void WriteFrame(const FrameCapture& frame);
  // Finishes the output documents; writes the pictures still queued first.
  // Warning is what the output should say about the movie beyond its frames
  // (that it could be read only in part); empty for nothing.
  virtual void EndRender(const std::string& warning);
  // Writes every picture still queued, in order. A failure that ends the run
  // is thrown; the pictures queued after it are not written.
  void FinishWrites();
  // The capture whose picture could not be written and so ended the run; the
  // captures before it are done. Empty while no write failed that way.
  std::optional<std::int32_t> FailedFrame() const { return failed_frame_; }
  // Every file written and every file that could not be, so far.
  const WriteLog& Writes() const { return writes_log_; }
  // Asks the source to seek its cache to a position.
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
  // Collage pages (or sprites) a run of FrameTotal captures fills.
  std::int32_t PageCount(std::int32_t frame_total) const;

  // "Frame <n> in place of blank frame <m>" when the capture moved off a blank
  // frame, "Frame <n> stays blank: ..." when it could not; empty otherwise.
  static std::string BlankCaptureNote(const CaptureRecord& capture);

  // The result EndRender made: index.html, gallery.xml, preview.html or the
  // output folder itself; empty before.
  const std::filesystem::path& ResultPath() const { return result_path_; }
  // The folder the run writes into (the staging folder) and the one the
  // driver moves it to; empty before BeginRender.
  const std::filesystem::path& OutputFolder() const { return output_folder_; }
  const std::filesystem::path& FinalFolder() const { return final_folder_; }
  const std::filesystem::path& BaseFolder() const { return base_folder_; }
  const std::filesystem::path& SourceFileName() const { return source_file_name_; }
  const std::string& RootName() const { return root_name_; }
  const std::string& FolderName() const { return folder_name_; }

protected:
  // The class name DebugTrace reports as the sender.
  virtual std::string_view ClassName() const { return "TFrameRenderer"; }

  // Stores the movie's path and derives RootName and FolderName from it.
  virtual void SetSourceFileName(const std::filesystem::path& path);
  void SetResultPath(const std::filesystem::path& path) { result_path_ = path; }

  // FinalFolder = the movie's result folder under BaseFolder (ResultFolderFor,
  // claimed for the batch); OutputFolder = a fresh staging folder beside it.
  void CreateOutputFolder();
  TFileSource* Source() const { return source_; }
  void SetCollage(bool collage) { settings_.Collage = collage; }
  void SetPlainIndexNumbers(bool plain) { plain_index_numbers_ = plain; }
  // The composer of this run; an error when ApplySettings has not run.
  const FrameComposer& Composer() const;
  // The composed picture scaled to the thumbnail size, with its border.
  Bitmap32 ThumbnailOf(const FrameCapture& frame) const { return Composer().Thumbnail(frame.Picture); }

  // Queues a bitmap for the file at path with the renderer's quality: it is
  // encoded beside the next frames and written in order, and Written runs once
  // the file is there. A failure is recorded and the run goes on, unless
  // EndsRunAt names the capture whose picture this is: then the failure ends
  // the run there (a thumbnail, without which a frame cannot be shown).
  void SaveImage(const Bitmap32& bitmap, const std::filesystem::path& path,
                 std::optional<std::int32_t> ends_run_at = std::nullopt, ImageWriteQueue::Written written = {});
  // Writes a text file (page, description, track) at once and records it; a
  // failure is recorded and thrown, which ends the run.
  void SaveText(const std::filesystem::path& path, std::string_view bytes);
  // RootName + the capture's number + FileExt, with Prefix in front.
  std::string FrameFileName(const FrameCapture& frame, std::string_view prefix = {}) const;
  // The page part of a collage file name, zero filled to the digits of the page count.
  std::string PageIndexText(const FrameCapture& frame) const;
  // The collage page of a capture and its place on that page.
  std::int32_t PageIndex(const FrameCapture& frame) const { return frame.Capture / settings_.PicturesPerPage; }
  std::int32_t PlaceOnPage(const FrameCapture& frame) const { return frame.Capture % settings_.PicturesPerPage; }

private:
  // Replaces a blank grabbed picture by the nearest frame that is not blank
  // within reach of the previous capture's frame and the next capture's; marks
  // the capture BlankKept when there is none.
  void SkipBlankFrame(FrameCapture& frame, const std::optional<ShownFrame>& previous);
  void RecordFailure(const CannotWrite& failure, bool picture);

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
  std::filesystem::path final_folder_;
  StagingFolder staging_;  // held while the run writes
  std::filesystem::path result_path_;
  std::string root_name_;
  std::string folder_name_;

  ImageWriteQueue writes_;
  WriteLog writes_log_;
  std::optional<std::int32_t> failed_frame_;
  // The last picture grabbed: a later failed grab repeats it.
  Bitmap32 source_bitmap_;
};

}  // namespace kesta
