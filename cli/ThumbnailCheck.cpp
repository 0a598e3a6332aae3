#include "cli/ThumbnailCheck.h"

#include "cli/UsageError.h"
#include "core/Format.h"
#include "core/SettingReaders.h"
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

void CheckThumbnailsFit(const SettingTexts& texts, std::string_view origin) {
  TSettings store;
  texts.Store(store);
  CheckThumbnailsFit(store, origin);
}

void CheckThumbnailsFit(const TSettings& store, std::string_view origin) {
  CheckThumbnailsFit(RendererSettings::Read(store), ReadItem(store, SettingId::Renderer), origin);
}

void CheckThumbnailsFit(const RendererSettings& settings, std::int32_t output_form, std::string_view origin) {
  const ResultKind result = OutputFormOf(output_form).Result;
  const bool makes_thumbnails = result == ResultKind::Files ? settings.Collage : result != ResultKind::Nothing;
  if (!makes_thumbnails) return;
  const std::int32_t width = settings.FrameWidth;
  const std::int32_t height = settings.FrameHeight;
  const ThumbnailSize thumbnail = ThumbnailOf(settings, width, height);
  if (Fits(thumbnail)) return;
  std::string advice = "no frame size of this shape works; choose larger thumbnails";
  const IntRange limit = *KeyOf(SettingId::FrameWidth).Range;
  for (std::int32_t k = 2; static_cast<std::int64_t>(width) * k <= limit.Max && static_cast<std::int64_t>(height) * k <= limit.Max; ++k) {
    if (Fits(ThumbnailOf(settings, width * k, height * k))) {
      advice = FormatText("the smallest frame size of this shape that works is %dx%d", {width * k, height * k});
      break;
    }
  }
  const std::string prefix = origin.empty() ? "" : std::string(origin) + ": ";
  throw UsageError(prefix + FormatText("frames of %dx%d give thumbnails of %dx%d pixels, too small for an image file; %s",
                                       {width, height, thumbnail.Width, thumbnail.Height, advice}));
}

}  // namespace kesta
