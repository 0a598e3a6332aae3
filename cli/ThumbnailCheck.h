#pragma once

#include "cli/SettingTexts.h"

namespace kesta {

// Throws UsageError when the options' settings make thumbnails too small for an
// image file (ThumbnailsTooSmallText, the job's own rule): kesta-cli can see it
// before any movie when a frame size is given.
void CheckThumbnailsFit(const SettingTexts& texts);

}  // namespace kesta
