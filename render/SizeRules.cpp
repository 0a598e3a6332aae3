#include "render/SizeRules.h"

#include "core/Format.h"
#include "core/SettingKeys.h"
#include "media/FileInfo.h"
#include "render/OutputForms.h"
#include "render/RendererSettings.h"
#include "render/ThumbnailSize.h"

namespace kesta {
namespace {

ThumbnailSize ThumbnailOf(const RendererSettings& settings, std::int32_t width, std::int32_t height) {
  return ThumbnailSizeFor(settings.ThumbnailSizeType == ThumbnailSizing::Pixels, settings.ThumbSize, width,
                          static_cast<double>(height) / width);
}

bool Fits(const ThumbnailSize& size) { return size.Width >= 1 && size.Height >= 1; }

}  // namespace

std::string ThumbnailsTooSmallText(const RendererSettings& settings, std::int32_t output_form) {
  const ResultKind result = OutputFormOf(output_form).Result;
  const bool makes_thumbnails = result == ResultKind::Files ? settings.Collage : result != ResultKind::Nothing;
  if (!makes_thumbnails) return {};
  const std::int32_t width = settings.FrameWidth;
  const std::int32_t height = settings.FrameHeight;
  const ThumbnailSize thumbnail = ThumbnailOf(settings, width, height);
  if (Fits(thumbnail)) return {};
  std::string advice = "no frame size of this shape works; choose larger thumbnails";
  const IntRange limit = *KeyOf(SettingId::FrameWidth).Range;
  for (std::int32_t k = 2; static_cast<std::int64_t>(width) * k <= limit.Max && static_cast<std::int64_t>(height) * k <= limit.Max; ++k) {
    if (Fits(ThumbnailOf(settings, width * k, height * k))) {
      advice = FormatText("the smallest frame size of this shape that works is %dx%d", {width * k, height * k});
      break;
    }
  }
  return FormatText("frames of %dx%d give thumbnails of %dx%d pixels, too small for an image file; %s",
                    {width, height, thumbnail.Width, thumbnail.Height, advice});
}

std::string ShownSizeRefusedText(const TFileInfo& info, const RendererSettings& kept) {
  const IntRange limit = *KeyOf(SettingId::FrameWidth).Range;
  return FormatText("the movie's %dx%d is larger than the %d-pixel limit; frames are %dx%d",
                    {info.DisplayWidth(), info.DisplayHeight(), limit.Max, kept.FrameWidth, kept.FrameHeight});
}

}  // namespace kesta
