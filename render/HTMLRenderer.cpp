#include "render/HTMLRenderer.h"

#include "media/FileSource.h"
#include "render/CaptureTime.h"
#include "render/HtmlText.h"
#include "render/TextFile.h"

namespace kesta {
namespace {

IndexPageFacts FactsOf(const TFileSource& source) {
  return {source.FileName().string(), source.FileInfo().RootFileName(), source.FileInfo().Extension(), source.Facts()};
}

}  // namespace

void THTMLRenderer::Begin() {
  lines_.clear();
  if (Source() != nullptr) {
    const IndexPageFacts facts = FactsOf(*Source());
    texts_ = IndexPageTextsFor(&facts, Settings().Description);
  } else {
    texts_ = IndexPageTextsFor(nullptr, Settings().Description);
  }
  lines_.push_back(IndexHeadLine(texts_));
  lines_.push_back(IndexStyleLine());
  lines_.push_back(IndexBodyStartLine(texts_));
}

void THTMLRenderer::WriteFrame(const FrameCapture& frame) {
  if (!frame.NotCaptured.empty()) return;  // the page leaves it out; the outcome names it
  // The page links a frame only once both its file and its thumbnail are
  // written. Hovering a thumbnail shows its capture time, and what became of a blank capture.
  const std::string note = BlankCaptureNote(frame);
  std::string title = CaptureTimeText(frame);
  if (!note.empty()) title += " - " + note;
  WriteFrameAndThumbnail(frame, [this, title](const std::string& frame_file, const std::string& thumbnail) {
    lines_.push_back(IndexFrameLine(frame_file, thumbnail, title));
      });
}

void THTMLRenderer::EndRender(const std::string& warning) {
  Output().FinishWrites();
  const std::filesystem::path page = OutputFolder() / "index.html";
  if (!warning.empty()) lines_.push_back(IndexWarningLine(warning + "."));
  if (Settings().QuickLook) lines_.push_back(IndexQuickLookLine());
  lines_.push_back(IndexFactsLine(texts_));
  lines_.push_back(IndexFooterLine());
  Output().SaveText(page, Windows1252Text(JoinLinesCrLf(lines_)));
  Output().SetResultPath(page);
}

}  // namespace kesta
