#include "render/HTMLRenderer.h"

#include "media/FileSource.h"
#include "render/HtmlText.h"
#include "render/TextFile.h"

namespace kesta {
namespace {

IndexPageFacts FactsOf(const TFileSource& source) {
  return {source.FileName().string(), source.FileInfo().RootFileName(), source.FileInfo().Extension(), source.Facts()};
}

}  // namespace

void THTMLRenderer::BeginRender() {
  SetCollage(false);
  TFileRenderer::BeginRender();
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

void THTMLRenderer::PrepareFrame() {
  TFileRenderer::PrepareFrame();
  MakeThumbnail();
}

void THTMLRenderer::WriteFrame() {
  TFileRenderer::WriteFrame();
  // The page links a frame only once its thumbnail is written.
  thumb_file_name_ = WriteThumbnail([this, frame_file = FileName(), note = MovedCaptureNote()](const std::string& thumb) {
    lines_.push_back(IndexFrameLine(frame_file, thumb, note));
  });
}

void THTMLRenderer::EndRender() {
  FinishWrites();
  const std::filesystem::path page = OutputFolder() / "index.html";
  if (!Warning().empty()) lines_.push_back(IndexWarningLine(Warning() + "."));
  lines_.push_back(IndexFactsLine(texts_));
  lines_.push_back(IndexFooterLine());
  ReplaceFileContent(page, Windows1252Text(JoinLinesCrLf(lines_)));
  OpenResult(page);
}

}  // namespace kesta
