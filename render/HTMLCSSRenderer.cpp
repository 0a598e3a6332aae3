#include "render/HTMLCSSRenderer.h"

#include "render/GalleryDescription.h"
#include "render/TextFile.h"

namespace kesta {

THTMLCSSRenderer::THTMLCSSRenderer() { SetPlainIndexNumbers(true); }

void THTMLCSSRenderer::BeginRender() {
  TThumbnailRenderer::BeginRender();
  GalleryFacts facts;
  facts.Count = FrameTotal();
  facts.PicturesPerRow = Settings().PicturesPerRow;
  facts.RowsPerPage = Settings().RowsPerPage;
  facts.BackColor = Settings().PageBackColor;
  facts.FileExt = Settings().FileExt;
  facts.FilePrefix = RootName();
  facts.Description = Settings().Description;
  gallery_lines_ = GalleryDocumentLines(facts);
}

void THTMLCSSRenderer::EndRender() {
  FinishWrites();
  const std::filesystem::path gallery = OutputFolder() / "gallery.xml";
  ReplaceFileContent(gallery, JoinLinesCrLf(gallery_lines_));
  OpenResult(gallery);
}

}  // namespace kesta
