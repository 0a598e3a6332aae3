#include "render/HTMLCSSRenderer.h"

#include "render/GalleryDescription.h"
#include "render/TextFile.h"

namespace kesta {

THTMLCSSRenderer::THTMLCSSRenderer() { plain_index_numbers_ = true; }

void THTMLCSSRenderer::BeginRender() {
  TThumbnailRenderer::BeginRender();
  GalleryFacts facts;
  facts.Count = frame_total_;
  facts.PicturesPerRow = pictures_per_row_;
  facts.RowsPerPage = rows_per_page_;
  facts.BackColor = page_back_color_;
  facts.FileExt = file_ext_;
  facts.FilePrefix = root_name_;
  facts.Description = description_;
  gallery_lines_ = GalleryDocumentLines(facts);
}

void THTMLCSSRenderer::EndRender() {
  result_path_ = output_folder_ / "gallery.xml";
  ReplaceFileContent(result_path_, JoinLinesCrLf(gallery_lines_));
  OpenResult();
}

}  // namespace kesta
