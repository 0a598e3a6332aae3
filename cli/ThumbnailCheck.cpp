/*
 * Loads the command line's setting texts into a settings store, as a run would see them, and turns
 * a non-empty message of the thumbnail size rule into a usage error.
 */
#include "cli/ThumbnailCheck.h"

#include "cli/UsageError.h"
#include "core/SettingReaders.h"
#include "render/RendererSettings.h"
#include "render/SizeRules.h"

namespace kesta {

void CheckThumbnailsFit(const SettingTexts& texts) {
  TSettings store;
  texts.Store(store);
  const std::string text = ThumbnailsTooSmallText(RendererSettings::Read(store), ReadItem(store, SettingId::Renderer));
  if (!text.empty()) throw UsageError(text);
}

}  // namespace kesta
