/*
 * Ties each stored "Renderer" value to its class name, list text, command-line word, result kind
 * and factory in one table built at compile time. The value itself is the row index, so the build
 * checks the table's length and order against the key's items. Creating a renderer uses the same
 * lookup as reading a form, including its fallback to the first row.
 */
#include "render/OutputForms.h"

#include <iterator>

#include "core/PluggableItems.h"

#include "render/HTMLCSSRenderer.h"
#include "render/HTMLRenderer.h"
#include "render/RendererSettings.h"
#include "render/ThirdPartyRenderer.h"
#include "render/WebThumbnailsRenderer.h"

namespace kesta {
namespace {

// Each instance is a plain function with the same signature, which lets a constexpr row store its
// address.
template <typename Renderer>
std::unique_ptr<TFrameRenderer> Make() {
  return std::make_unique<Renderer>();
}

using R = ResultKind;

// One row per item of the "Renderer" key, in its order (its stored value); the
// dialog's text is the item's.
constexpr OutputForm kForms[] = {
    {"TFileRenderer", kRendererFileSequence, kRendererItems[0], "files", R::Files, Make<TFileRenderer>},
    {"THTMLPageRenderer", kRendererHTMLIndexPage, kRendererItems[1], "html", R::Page, Make<THTMLPageRenderer>},
    {"THTMLCSSRenderer", kRendererWebGallery, kRendererItems[2], "gallery", R::Gallery, Make<THTMLCSSRenderer>},
    {"THTMLGalleryRenderer", kRendererGalleryDirectLinks, kRendererItems[3], "", R::Page, Make<THTMLGalleryRenderer>},
    {"THTMLFlashRenderer", kRendererFlashGallery, kRendererItems[4], "", R::Page, Make<THTMLFlashRenderer>},
    {"THTMLFlashSlideshowRenderer", kRendererFlashSlideshow, kRendererItems[5], "", R::Page,
     Make<THTMLFlashSlideshowRenderer>},
    {"T3rdPartyRenderer", kRendererThirdParty, kRendererItems[6], "", R::Nothing, Make<T3rdPartyRenderer>},
    {"TWebThumbnailsRenderer", kRendererWebThumbnails, kRendererItems[7], "webvtt", R::Track,
     Make<TWebThumbnailsRenderer>},
};
// The order check below walks the rows only, so an item added without a row would slip past it;
// this count catches that.
static_assert(std::size(kForms) == kRendererItems.size(), "one row per item of the \"Renderer\" key");

constexpr bool InValueOrder() {
  for (std::size_t i = 0; i < std::size(kForms); ++i) {
    if (kForms[i].Value != static_cast<std::int32_t>(i) || kForms[i].ListItem != kRendererItems[i]) return false;
  }
  return true;
}
static_assert(InValueOrder(), "a form's \"Renderer\" value is its row and its item's position");

}  // namespace

std::span<const OutputForm> OutputForms() { return kForms; }

const OutputForm& OutputFormOf(std::int32_t value) {
  // With eight rows, 7 gives the last one, while 8 and -1 both give row 0, the file sequence.
  const bool listed = value >= 0 && static_cast<std::size_t>(value) < std::size(kForms);
  return kForms[listed ? static_cast<std::size_t>(value) : 0];
}

std::unique_ptr<TFrameRenderer> TFrameRenderer::CreateRenderer(std::int32_t kind) {
  return OutputFormOf(kind).Create();
}

}  // namespace kesta
