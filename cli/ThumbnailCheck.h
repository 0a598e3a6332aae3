#pragma once

#include <cstdint>
#include <string_view>

#include "cli/SettingTexts.h"

namespace kesta {

struct RendererSettings;

// Throws UsageError, with Origin (if any) in front, when the settings make thumbnails
// (an index page, a gallery or collage pages) smaller than one pixel: image
// files cannot hold them. The message names the smallest frame size of the same
// shape whose thumbnails work.
void CheckThumbnailsFit(const SettingTexts& texts, std::string_view origin);
void CheckThumbnailsFit(const TSettings& store, std::string_view origin);
// The same for settings already read, with the "Renderer" value OutputForm.
void CheckThumbnailsFit(const RendererSettings& settings, std::int32_t output_form, std::string_view origin);

}  // namespace kesta
