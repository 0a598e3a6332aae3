#include "cli/ThumbnailCheck.h"

#include "cli/UsageError.h"
#include "render/SizeRules.h"

namespace kesta {

void CheckThumbnailsFit(const SettingTexts& texts) {
  TSettings store;
  texts.Store(store);
  if (const std::string text = ThumbnailsTooSmallText(store); !text.empty()) throw UsageError(text);
}

}  // namespace kesta
