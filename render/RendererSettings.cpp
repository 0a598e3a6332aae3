/*
 * Loads the stored settings into one plain record and derives the values that depend on several of
 * them. Read fills the fields and ends in SizeFrames, which works out the aspect, thumbnail size
 * and collage geometry. SizeFrames can be called again with other frame dimensions, as it reuses
 * the sizing mode and page grid already loaded.
 */
#include "render/RendererSettings.h"

#include "core/SettingReaders.h"
#include "graphics/ImageTypes.h"
#include "render/ThumbnailSize.h"

namespace kesta {

RendererSettings RendererSettings::Read(const TSettings& settings) {
  RendererSettings s;
  s.QualityIndex = ReadItem(settings, SettingId::OutputQuality);
  // at() throws for an index outside the quality table instead of reading past it.
  s.Quality = kEncoderQualities.at(static_cast<std::size_t>(s.QualityIndex));
  s.ActivateWatermark = ReadFlag(settings, SettingId::ActivateWatermark);
  s.WatermarkText = ReadText(settings, SettingId::Watermark);
  s.WatermarkPosition = ReadItem(settings, SettingId::WatermarkPosition);
  s.FrameCounter = static_cast<FrameCounterKind>(ReadItem(settings, SettingId::FrameCounterWatermark));
  s.Description = ReadText(settings, SettingId::Description);
  s.FrameWidth = ReadNumber(settings, SettingId::FrameWidth);
  s.FrameHeight = ReadNumber(settings, SettingId::FrameHeight);
  s.ResamplerIndex = ReadItem(settings, SettingId::Resampler);
  s.FileType = ReadItem(settings, SettingId::FileType);
  s.FileExt = ImageTypeOf(s.FileType).Extension;
  s.PageBackColor = ReadColour(settings, SettingId::PageBackColor);
  s.ThumbnailSizeType = static_cast<ThumbnailSizing>(ReadItem(settings, SettingId::ThumbnailSizeType));
  // The sizing mode must be known before the next read, because it selects which of two keys fills
  // ThumbSize.
  const bool pixels = s.ThumbnailSizeType == ThumbnailSizing::Pixels;
  s.ThumbSize = ReadNumber(settings, pixels ? SettingId::ThumbWidth : SettingId::ThumbSize);
  s.RowsPerPage = ReadNumber(settings, SettingId::RowsPerPage);
  s.PicturesPerRow = ReadNumber(settings, SettingId::PicturesPerRow);
  // Collage paging divides a capture's place by this: with 4 per row and 5 rows, place 20 opens
  // the second page.
  s.PicturesPerPage = s.PicturesPerRow * s.RowsPerPage;
  s.Collage = ReadFlag(settings, SettingId::Collage);
  s.IndexLocation = ReadItem(settings, SettingId::IndexLocation);
  s.SkipBlankFrames = ReadFlag(settings, SettingId::SkipBlankFrames);
  s.CollageHeader = ReadFlag(settings, SettingId::CollageHeader);
  s.CollageTimes = ReadFlag(settings, SettingId::CollageTimes);
  s.QuickLook = ReadFlag(settings, SettingId::QuickLook);
  // Comes last because it reads the thumbnail mode, ThumbSize and both grid counts set above.
  s.SizeFrames(s.FrameWidth, s.FrameHeight);
  return s;
}

void RendererSettings::SizeFrames(std::int32_t width, std::int32_t height) {
  FrameWidth = width;
  FrameHeight = height;
  // Height over width, so 640 by 360 gives 0.5625; without the cast the integer division would
  // give 0.
  Aspect = static_cast<double>(FrameHeight) / FrameWidth;
  const ThumbnailSize thumb =
      ThumbnailSizeFor(ThumbnailSizeType == ThumbnailSizing::Pixels, ThumbSize, FrameWidth, Aspect);
  ThumbWidth = thumb.Width;
  ThumbHeight = thumb.Height;
  // Uses the thumbnail size just computed, so the order of these steps matters.
  Geometry = CollageGeometry::For(ThumbWidth, ThumbHeight, PicturesPerRow, RowsPerPage);
}

}  // namespace kesta
