#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "graphics/Bitmap32.h"
#include "graphics/CaptionFont.h"
#include "graphics/Kernel.h"
#include "render/CollageGeometry.h"

namespace kesta {

class TFileSource;
class TSettings;

// Values of the "Renderer" setting, in the order of its list.
enum RendererKind : std::int32_t {
  kRendererFileSequence = 0,
  kRendererHTMLIndexPage = 1,
  kRendererWebGallery = 2,
  kRendererGalleryDirectLinks = 3,
  kRendererFlashGallery = 4,
  kRendererFlashSlideshow = 5,
  kRendererThirdParty = 6,
};

// Values of the "IndexLocation" setting.
enum IndexLocationKind : std::int32_t {
  kLocationSourceFolder = 0,
  kLocationDesktop = 1,
  kLocationDocuments = 2,
  kLocationTemp = 3,
  kLocationCustom = 5,  // the folder handed over with SetCustomFolder
};

// Turns the frames the indexing driver selects from one movie into output
// files. One renderer serves one movie. The driver calls, in this order:
//   CreateRenderer, SetFont, ApplySettings, SetSource, SetPosition, SetFrameIndex(0),
//   SetFrameTotal, SetFont, BeginRender, then per frame PrepareFrame, WriteFrame,
//   SetFrameIndex(i + 1), SetPosition(next), ReleaseFrameImage, and at last EndRender
//   (also after a frame failed). The base class grabs and composes frames and writes nothing.
class TFrameRenderer {
public:
  // A new renderer for a "Renderer" value: 0 file sequence, 1 HTML index page,
  // 2 web gallery, 3-5 HTML index page, 6 composes only; any other value a file sequence.
  static std::unique_ptr<TFrameRenderer> CreateRenderer(std::int32_t kind);

  TFrameRenderer();
  virtual ~TFrameRenderer();
  TFrameRenderer(const TFrameRenderer&) = delete;
  TFrameRenderer& operator=(const TFrameRenderer&) = delete;

  // The caption font of the frame counter and the watermark.
  const TCaptionFont& Font() const { return font_; }
  void SetFont(const TCaptionFont& font) { font_ = font; }

  // Reads every renderer setting from the store, which must outlive the renderer.
  // A value that is not a number throws the conversion error.
  void ApplySettings(const TSettings& settings);
  // The folder that "IndexLocation" 5 puts the output folder in.
  void SetCustomFolder(const std::filesystem::path& folder) { custom_folder_ = folder; }
  // Attaches the movie (not owned; may be null) and derives the output names from its file name.
  void SetSource(TFileSource* source);
  void SetFrameTotal(std::int32_t count);
  void SetFrameIndex(std::int32_t index) { frame_index_ = index; }
  void SetPosition(std::int64_t position) { position_ = position; }
  // Frees what the last grab holds beyond the composed frame.
  void ReleaseFrameImage();

  // Creates the output folder and starts the output documents; throws
  // "Cannot create: <folder>" when the folder cannot be made.
  virtual void BeginRender();
  // Grabs the frame at Position, scales it to the output size and stamps its captions.
  virtual void PrepareFrame();
  // Writes what the current frame contributes to the output.
  virtual void WriteFrame();
  // Finishes the output documents and opens the result.
  virtual void EndRender();
  // Moves to a frame and asks the source to seek its cache there.
  virtual void SeekFrame(std::int64_t position);

  // The composed current frame; opaque black at the output size until a picture was grabbed.
  const Bitmap32& Frame() const { return frame_; }
  const Bitmap32& Thumbnail() const { return thumbnail_; }
  const Bitmap32& Page() const { return page_; }
  // What EndRender opened: the output folder, index.html or gallery.xml.
  const std::filesystem::path& ResultPath() const { return result_path_; }
  const std::filesystem::path& OutputFolder() const { return output_folder_; }
  const std::filesystem::path& BaseFolder() const { return base_folder_; }
  const std::filesystem::path& SourceFileName() const { return source_file_name_; }
  const std::string& RootName() const { return root_name_; }
  const std::string& FolderName() const { return folder_name_; }
  const std::string& FileExt() const { return file_ext_; }
  const std::string& WatermarkText() const { return watermark_text_; }
  const std::string& Description() const { return description_; }

  std::int64_t Position() const { return position_; }
  std::int32_t FrameIndex() const { return frame_index_; }
  std::int32_t FrameTotal() const { return frame_total_; }
  std::int32_t FrameWidth() const { return frame_width_; }
  std::int32_t FrameHeight() const { return frame_height_; }
  double Aspect() const { return aspect_; }
  std::int32_t Quality() const { return quality_; }
  std::int32_t QualityIndex() const { return quality_index_; }
  std::int32_t FileType() const { return file_type_; }
  std::int32_t ResamplerIndex() const { return resampler_index_; }
  // The kernel "Resampler" chose; null until ApplySettings.
  const TCustomKernel* Kernel() const { return kernel_.get(); }
  std::int32_t FrameCounter() const { return frame_counter_; }
  std::int32_t WatermarkPosition() const { return watermark_position_; }
  bool ActivateWatermark() const { return activate_watermark_; }
  bool WatermarkEachFrame() const { return watermark_each_frame_; }
  bool Collage() const { return collage_; }
  bool PlainIndexNumbers() const { return plain_index_numbers_; }
  std::uint32_t PageBackColor() const { return page_back_color_; }
  std::uint32_t OutlineColor() const { return outline_color_; }
  std::int32_t IndexLocation() const { return index_location_; }
  std::int32_t ThumbnailSizeType() const { return thumbnail_size_type_; }
  std::int32_t ThumbSize() const { return thumb_size_; }
  std::int32_t ThumbWidth() const { return thumb_width_; }
  std::int32_t ThumbHeight() const { return thumb_height_; }
  std::int32_t PicturesPerRow() const { return pictures_per_row_; }
  std::int32_t RowsPerPage() const { return rows_per_page_; }
  std::int32_t PicturesPerPage() const { return pictures_per_page_; }
  std::int32_t PageCount() const { return page_count_; }
  std::int32_t LastPageCount() const { return last_page_count_; }
  std::int32_t PageIndex() const { return page_index_; }
  // Margins, gaps and page size of a collage page.
  const CollageGeometry& Geometry() const { return geometry_; }

protected:
  // The class name DebugTrace reports as the sender.
  virtual std::string_view ClassName() const { return "TFrameRenderer"; }

  // Fills Frame from the source at Position.
  virtual void GrabFrame();
  // Stores the movie's path and derives RootName and FolderName from it.
  virtual void SetSourceFileName(const std::filesystem::path& path);
  // Opens ResultPath with the desktop's default program.
  virtual void OpenResult();

  // Draws one caption at a position 0..8 with the renderer's font and outline.
  void DrawCaption(Bitmap32& bitmap, std::string_view text, std::uint32_t color, std::int32_t outline_width,
                   std::int32_t position);
  // White outline for dark caption text, black for light.
  void ChooseOutlineColor();
  void SetResampler(std::int32_t number);
  // Kernel, or an error when ApplySettings has not run.
  const TCustomKernel& ActiveKernel() const;
  // Scales the composed Frame to the thumbnail size and draws its border.
  void MakeThumbnail();
  // Collage mode also decides whether every frame carries the watermark.
  void SetCollage(bool collage);
  // Encodes a bitmap into the file at path with the renderer's quality.
  void SaveImage(const Bitmap32& bitmap, const std::filesystem::path& path) const;

  // The frame part of a file name: the frame index, zero filled to the digits of FrameTotal
  // unless PlainIndexNumbers.
  std::string FrameIndexText() const;
  // The page part of a collage file name, zero filled to the digits of PageCount.
  std::string PageIndexText() const;

  TFileSource* source_ = nullptr;
  const TSettings* settings_ = nullptr;
  TCaptionFont font_;

  std::string file_ext_ = ".jpg";
  std::filesystem::path source_file_name_;
  std::filesystem::path custom_folder_;
  std::filesystem::path base_folder_;
  std::filesystem::path output_folder_;
  std::filesystem::path output_path_;
  std::filesystem::path result_path_;
  std::string root_name_;
  std::string folder_name_;

  std::int64_t position_ = 0;
  std::int32_t frame_index_ = 0;
  std::int32_t frame_total_ = 0;
  double aspect_ = 0;

  std::int32_t frame_counter_ = 0;
  std::string watermark_text_ = "Made with Kesta";
  std::string description_;
  std::int32_t quality_index_ = 0;
  std::int32_t quality_ = 0;
  std::int32_t watermark_position_ = 0;
  std::int32_t frame_width_ = 0;
  std::int32_t frame_height_ = 0;
  std::int32_t resampler_index_ = 0;
  std::unique_ptr<TCustomKernel> kernel_;
  std::int32_t file_type_ = 0;
  std::int32_t index_location_ = 0;
  bool activate_watermark_ = false;
  bool watermark_each_frame_ = true;
  bool plain_index_numbers_ = false;
  std::uint32_t outline_color_ = 0;

  std::int32_t thumbnail_size_type_ = 0;
  std::int32_t thumb_size_ = 0;
  std::int32_t thumb_width_ = 0;
  std::int32_t thumb_height_ = 0;

  bool collage_ = false;
  std::int32_t pictures_per_row_ = 0;
  std::int32_t rows_per_page_ = 0;
  std::int32_t pictures_per_page_ = 0;
  std::int32_t page_count_ = 0;
  std::int32_t last_page_count_ = 0;
  std::int32_t page_index_ = 0;
  CollageGeometry geometry_;
  std::uint32_t page_back_color_ = 0;

  Bitmap32 source_bitmap_;
  Bitmap32 frame_;
  Bitmap32 thumbnail_;
  Bitmap32 page_;
};

}  // namespace kesta
