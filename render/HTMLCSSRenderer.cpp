/*
 * Saves captured frames with their thumbnails, then describes in gallery.xml the unbroken run of
 * written pairs that starts at place 0.
 */
#include "render/HTMLCSSRenderer.h"

#include "render/GalleryDescription.h"
#include "render/IndexPage.h"
#include "render/TextFile.h"

namespace kesta {

THTMLCSSRenderer::THTMLCSSRenderer() { SetPlainIndexNumbers(true); }

void THTMLCSSRenderer::WriteFrame(const FrameCapture& frame) {
  if (!frame.NotCaptured.empty()) return;
  WriteFrameAndThumbnail(frame, [this, place = frame.Place](const std::string&, const std::string&) {
    // If the frame file of place 2 fails, listed_ stays 2 and later places never match, so the
    // gallery names only 0 and 1.
    if (place == listed_) ++listed_;
  });
}

void THTMLCSSRenderer::EndRender(const std::string&) {
  // Pairs still queued raise listed_ during this call, so the count must be read after it.
  Output().FinishWrites();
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
  Output().SaveText(gallery, JoinLinesCrLf(GalleryDocumentLines(facts)));
  Output().SetResultPath(gallery);
}

}  // namespace kesta
