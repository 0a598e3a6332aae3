/*
 * Builds a movie's HTML index page as separate strings and writes nothing itself.
 * IndexPageTextsFor comes first: it joins the movie's facts and escapes them, and the head, body
 * start and facts lines insert the results unchanged, so escaping there again would double it. The
 * frame and warning lines take plain text and encode it themselves. Tags stay open from one line
 * to the next, so the pieces only form a valid page in document order.
 */
#include "render/IndexPage.h"

#include "core/Format.h"
#include "render/HtmlText.h"

namespace kesta {

IndexPageTexts IndexPageTextsFor(const IndexPageFacts* facts, std::string_view description) {
  IndexPageTexts texts;
  if (facts != nullptr) {
    const StreamFacts& f = facts->Facts;
    // The unit and separator belong to the optional part: "128" gives "128 Kbps - ", while an
    // empty rate drops out without leaving a stray dash in the facts line.
    const std::string bit_rate = f.AudioBitRateText.empty() ? "" : f.AudioBitRateText + " Kbps - ";
    texts.Title = HtmlEscaped("Kesta - " + facts->RootFileName);
    texts.MetaDescription = HtmlEscaped("Kesta " + facts->RootFileName + " " + facts->Extension + " " + f.CodecText +
                                        " " + f.AudioFormatText + " " + f.ChannelsText);
    texts.FactsLine = HtmlEscaped("Video: " + f.FrameSizeText + " - " + f.LengthText + " - " + f.FrameCountText +
                                  " frame(s) - " + f.FrameRateText + " FPS - " + f.CodecText +
                                  " Audio: " + f.AudioFormatText + " - " + bit_rate + f.SampleRateText + " KHz - " +
                                  f.ChannelsText);
    texts.HeadingName = HtmlEscaped(facts->RootFileName);
  } else {
    // Without a movie, HeadingName and FactsLine stay empty.
    texts.Title = "Kesta";
    texts.MetaDescription = "Kesta, kesta";
  }
  if (!description.empty()) {
    // Without facts the paragraph still starts with the source label, followed by no name.
    const std::string source = facts != nullptr ? HtmlEscaped(facts->FileName) : std::string();
    texts.Paragraph = FormatText("Source File - %s<br>", {source}) + FormatText("<br>%s<br><br>", {description});
  }
  return texts;
}

std::string IndexHeadLine(const IndexPageTexts& texts) {
  // The description fills the first placeholder and the title the second. The head element stays
  // open for the style line.
  return FormatText(
      "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" \"http://www.w3.org/TR/html4/loose.dtd\">"
      "<html><head><meta name=\"GENERATOR\" content=\"Kesta 1.0\"><meta name=\"ProgId\" "
      "content=\"Kesta.Index.Document\"><meta http-equiv=\"Content-Type\" content=\"text/html; "
      "charset=windows-1252\"><meta name=\"Distribution\" content=\"Global\" ><meta name=\"Robots\" "
      "content=\"index,follow\" ><meta name=\"Description\" content=\"%s\" ><title>%s</title>",
      {texts.MetaDescription, texts.Title});
}

std::string IndexStyleLine() {
  // Returned without FormatText, so the percent signs in values such as 90% are plain text here.
  return "<style><!--html,body\t\t{font-family:arial,verdana,sans-serif; font-size:small; padding:0 0 30px 0;}"
         "body > div {clear:both;}h1, h2, h3, h4, h5, h6, ul, ol {padding:0; margin:0; font-family:georgia, serif; "
         "color:#111166; font-weight:normal;}h1, h2, h3, h4, h5, h6, ul, ol, p\t{margin-bottom:0.5em;}ul,ol\t"
         "{color:inherit; font-family:inherit;}h1 {margin-left:25px; margin-top:20px; margin-bottom:0px;}ul,ol\t"
         "{margin-left:1.2em;}pre,code\t\t{background-color:#ffffcc; font-size:90%; }pre\t\t\t{-moz-border-radius:6px; "
         "padding:5px; }li      {margin-bottom:0.5em;}div.block\t{ margin:15px 15px 0 15px; max-width:600px; "
         "padding:10px 15px; width:90%;  float:left; -moz-border-radius:8px;\t}div.text\t{ background-color:#efefef; }"
         "div.main\t{border:1px solid #666666; }div.warning\t{color:#ff6666; padding:0px 15px;}--></style>";
}

std::string IndexBodyStartLine(const IndexPageTexts& texts) {
  return FormatText("</head><body><h2>Index for %s</h2><p>%s</p>", {texts.HeadingName, texts.Paragraph});
}

std::string IndexFrameLine(std::string_view frame_file_name, std::string_view thumb_file_name,
                           std::string_view title) {
  // The leading space is part of the attribute, so an empty title leaves the tag as <a
  // href="a.jpg">, and "0:10" makes it <a href="a.jpg" title="0:10">.
  const std::string attribute = title.empty() ? "" : FormatText(" title=\"%s\"", {HtmlEscaped(title)});
  return FormatText("<a href=\"%s\"%s><img border=\"0\" src=\"%s\"></a>",
                    {UrlPathEncoded(frame_file_name), attribute, UrlPathEncoded(thumb_file_name)});
}

std::string IndexFactsLine(const IndexPageTexts& texts) { return FormatText("<br><br>%s<br>", {texts.FactsLine}); }

std::string IndexWarningLine(std::string_view warning) {
  return FormatText("<br><br><b>%s</b>", {HtmlEscaped(warning)});
}

// The note is inserted unescaped, so its wording must stay free of markup characters.
std::string IndexQuickLookLine() { return "<br><br>" + std::string(kQuickLookNote); }

// Closes the body and html elements opened by earlier lines, so nothing may follow it.
std::string IndexFooterLine() { return "<br>Made with Kesta</body></html>"; }

}  // namespace kesta
