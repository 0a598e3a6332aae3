/*
 * Keeps the output forms in one constant table, so a form's name, stored value, command line word
 * and factory stay together. A stored "Renderer" value serves directly as the row index, which the
 * build checks. CreateRenderer finds its row through OutputFormOf and calls that row's Create.
 */
#include "render/OutputForms.h"

#include <array>

#include "render/HTMLCSSRenderer.h"
#include "render/HTMLRenderer.h"
#include "render/RendererSettings.h"
#include "render/ThirdPartyRenderer.h"
#include "render/WebThumbnailsRenderer.h"

namespace kesta {
namespace {

// Gives every renderer class a factory of the same signature, so its address fits the Create
// pointer of a constant row.
template <typename Renderer>
std::unique_ptr<TFrameRenderer> Make() {
  return std::make_unique<Renderer>();
}

using R = ResultKind;

// Stored values are positions in the "Renderer" items, so a new form goes at the end.
constexpr std::array<OutputForm, 8> kForms = {{
    {"TFileRenderer", kRendererFileSequence, "File Sequence", "files", R::Files, Make<TFileRenderer>},
    {"THTMLPageRenderer", kRendererHTMLIndexPage, "HTML Index Page", "html", R::Page, Make<THTMLPageRenderer>},
    {"THTMLCSSRenderer", kRendererWebGallery, "Web Gallery", "gallery", R::Gallery, Make<THTMLCSSRenderer>},
    {"THTMLGalleryRenderer", kRendererGalleryDirectLinks, ";Web Gallery with Direct Links", "", R::Page,
     Make<THTMLGalleryRenderer>},
    {"THTMLFlashRenderer", kRendererFlashGallery, ";Flash Gallery", "", R::Page, Make<THTMLFlashRenderer>},
    {"THTMLFlashSlideshowRenderer", kRendererFlashSlideshow, ";Flash Slideshow", "", R::Page,
     Make<THTMLFlashSlideshowRenderer>},
    {"T3rdPartyRenderer", kRendererThirdParty, ";3-rd Party Plugins", "", R::Nothing, Make<T3rdPartyRenderer>},
    {"TWebThumbnailsRenderer", kRendererWebThumbnails, "Web Thumbnails", "webvtt", R::Track,
     Make<TWebThumbnailsRenderer>},
}};

// Row 3 must carry value 3, for example; a row inserted in the middle without renumbering stops
// the build.
constexpr bool InValueOrder() {
  for (std::size_t i = 0; i < kForms.size(); ++i) {
    if (kForms[i].Value != static_cast<std::int32_t>(i)) return false;
  }
  return true;
}
static_assert(InValueOrder(), "a form's \"Renderer\" value is its row");

}  // namespace

std::span<const OutputForm> OutputForms() { return kForms; }

const OutputForm& OutputFormOf(std::int32_t value) {
  // With eight rows, 7 picks the last one, while -1 and 8 both fall back to row 0, the file
  // sequence.
  const bool listed = value >= 0 && static_cast<std::size_t>(value) < kForms.size();
  return kForms[listed ? static_cast<std::size_t>(value) : 0];
}

std::unique_ptr<TFrameRenderer> TFrameRenderer::CreateRenderer(std::int32_t kind) {
  return OutputFormOf(kind).Create();
}

}  // namespace kesta
