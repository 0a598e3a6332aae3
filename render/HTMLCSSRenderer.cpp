/*
 * Counts the captures a gallery page can show and saves that count with the settings as
 * gallery.xml. The count restarts in BeginRender, grows as writes complete and is read in
 * EndRender.
 */
#include "render/HTMLCSSRenderer.h"

#include "render/GalleryDescription.h"
#include "render/IndexPage.h"
#include "render/TextFile.h"

namespace kesta {

THTMLCSSRenderer::THTMLCSSRenderer() { SetPlainIndexNumbers(true); }

void THTMLCSSRenderer::BeginRender(std::int32_t frame_total) {
  TThumbnailRenderer::BeginRender(frame_total);
  listed_ = 0;
}

void THTMLCSSRenderer::WriteFrame(const FrameCapture& frame) {
  thumb_file_name_ = WriteFrameAndThumbnail(frame, [this, capture = frame.Capture](const std::string&, const std::string&) {
    // The page numbers frames without gaps, so counting stops at the first capture that failed:
    // with 0, 1 and 3 written but not 2, listed_ stays 2.
    if (capture == listed_) ++listed_;
  });
}

void THTMLCSSRenderer::EndRender(const std::string&) {
  // Must come before listed_ is read, as outstanding writes can still raise it.
  FinishWrites();
  GalleryFacts facts;
  facts.Count = listed_;
  facts.PicturesPerRow = Settings().PicturesPerRow;
  facts.RowsPerPage = Settings().RowsPerPage;
  facts.BackColor = Settings().PageBackColor;
  facts.FileExt = Settings().FileExt;
  facts.FilePrefix = RootName();
  facts.Description = Settings().Description;
  if (Settings().QuickLook) facts.Note = kQuickLookNote;
  const std::filesystem::path gallery = OutputFolder() / "gallery.xml";
  SaveText(gallery, JoinLinesCrLf(GalleryDocumentLines(facts)));
  SetResultPath(gallery);
}

}  // namespace kesta
