/*
 * Maps the number of the "Renderer" setting to a new renderer object, which the caller owns and
 * still has to give settings and a source.
 */
#include "render/RendererBase.h"
#include "render/HTMLCSSRenderer.h"
#include "render/HTMLRenderer.h"
#include "render/ThirdPartyRenderer.h"
#include "render/WebThumbnailsRenderer.h"

namespace kesta {

std::unique_ptr<TFrameRenderer> TFrameRenderer::CreateRenderer(std::int32_t kind) {
  switch (kind) {
    case kRendererHTMLIndexPage: return std::make_unique<THTMLPageRenderer>();
    case kRendererWebGallery: return std::make_unique<THTMLCSSRenderer>();
    case kRendererGalleryDirectLinks: return std::make_unique<THTMLGalleryRenderer>();
    case kRendererFlashGallery: return std::make_unique<THTMLFlashRenderer>();
    case kRendererFlashSlideshow: return std::make_unique<THTMLFlashSlideshowRenderer>();
    case kRendererThirdParty: return std::make_unique<T3rdPartyRenderer>();
    case kRendererWebThumbnails: return std::make_unique<TWebThumbnailsRenderer>();
    // kRendererFileSequence has no case of its own and arrives here together with negative and
    // unknown numbers, so the result is never null.
    default: return std::make_unique<TFileRenderer>();
  }
}

}  // namespace kesta
