#include "render/RendererSettings.h"

#include "core/SettingReaders.h"
#include "graphics/ImageTypes.h"
#include "render/ThumbnailSize.h"

namespace kesta {

RendererSettings RendererSettings::Read(const TSettings& settings) {
  RendererSettings s;
  s.QualityIndex = ReadItem(settings, SettingId::OutputQuality);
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
  s.Aspect = static_cast<double>(s.FrameHeight) / s.FrameWidth;
  const bool pixels = s.ThumbnailSizeType == ThumbnailSizing::Pixels;
  s.ThumbSize = ReadNumber(settings, pixels ? SettingId::ThumbWidth : SettingId::ThumbSize);
  const ThumbnailSize thumb = ThumbnailSizeFor(pixels, s.ThumbSize, s.FrameWidth, s.Aspect);
  s.ThumbWidth = thumb.Width;
  s.ThumbHeight = thumb.Height;
  s.RowsPerPage = ReadNumber(settings, SettingId::RowsPerPage);
  s.PicturesPerRow = ReadNumber(settings, SettingId::PicturesPerRow);
  s.PicturesPerPage = s.PicturesPerRow * s.RowsPerPage;
  s.Collage = ReadFlag(settings, SettingId::Collage);
  s.Geometry = CollageGeometry::For(s.ThumbWidth, s.ThumbHeight, s.PicturesPerRow, s.RowsPerPage);
  s.IndexLocation = ReadItem(settings, SettingId::IndexLocation);
  s.SkipBlankFrames = ReadFlag(settings, SettingId::SkipBlankFrames);
  s.CollageHeader = ReadFlag(settings, SettingId::CollageHeader);
  s.CollageTimes = ReadFlag(settings, SettingId::CollageTimes);
  s.QuickLook = ReadFlag(settings, SettingId::QuickLook);
  return s;
}

}  // namespace kesta
