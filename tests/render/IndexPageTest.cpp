/*
 * Checks the text of the index page without a movie, a renderer or any file. Facts and a
 * description first go through IndexPageTextsFor, which yields the escaped pieces, and the line
 * functions then put these into HTML; frame lines, the style sheet and the footer need no such
 * texts. The cases vary the description, the presence of a movie and the characters in its values.
 */
#include "render/IndexPage.h"

#include <gtest/gtest.h>

namespace kesta {
namespace {

// Returns a fresh copy of made-up facts, so a test can change single values without affecting
// another. FileName is the full path, RootFileName the name with its extension, and Extension
// includes the dot.
IndexPageFacts TripFacts() {
  IndexPageFacts f;
  f.FileName = "/movies/trip.avi";
  f.RootFileName = "trip.avi";
  f.Extension = ".avi";
  f.Facts.FrameSizeText = "320x240";
  f.Facts.LengthText = "00:00:04";
  f.Facts.FrameCountText = "120";
  f.Facts.FrameRateText = "30.00";
  f.Facts.CodecText = "XVID";
  f.Facts.AudioFormatText = "PCM";
  f.Facts.AudioBitRateText = "1411";
  f.Facts.SampleRateText = "44.1";
  f.Facts.ChannelsText = "Stereo";
  return f;
}

TEST(IndexPageTest, LinesForAMovieWithADescription) {
  const IndexPageFacts facts = TripFacts();
  const IndexPageTexts texts = IndexPageTextsFor(&facts, "Summer 2008");
  EXPECT_EQ(IndexHeadLine(texts),
            "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" \"http://www.w3.org/TR/html4/loose.dtd\">"
            "<html><head><meta name=\"GENERATOR\" content=\"Kesta 1.0\"><meta name=\"ProgId\" "
            "content=\"Kesta.Index.Document\"><meta http-equiv=\"Content-Type\" content=\"text/html; "
            "charset=windows-1252\"><meta name=\"Distribution\" content=\"Global\" ><meta name=\"Robots\" "
            "content=\"index,follow\" ><meta name=\"Description\" content=\"Kesta trip.avi .avi XVID PCM Stereo\" >"
            "<title>Kesta - trip.avi</title>");
  // The full path appears only in this paragraph, while the heading uses the bare file name.
  EXPECT_EQ(IndexBodyStartLine(texts),
            "</head><body><h2>Index for trip.avi</h2><p>Source File - /movies/trip.avi<br><br>Summer 2008<br><br></p>");
  // Without a third argument the title attribute is left out altogether instead of being written
  // empty.
  EXPECT_EQ(IndexFrameLine("trip00.jpg", "tmb_trip00.jpg"),
            "<a href=\"trip00.jpg\"><img border=\"0\" src=\"tmb_trip00.jpg\"></a>");
  // The capture's time is the link's tooltip.
  EXPECT_EQ(IndexFrameLine("trip01.jpg", "tmb_trip01.jpg", "00:01:23 - a \"note\""),
            "<a href=\"trip01.jpg\" title=\"00:01:23 - a &quot;note&quot;\"><img border=\"0\" src=\"tmb_trip01.jpg\"></a>");
  EXPECT_EQ(IndexFactsLine(texts),
            "<br><br>Video: 320x240 - 00:00:04 - 120 frame(s) - 30.00 FPS - XVID Audio: PCM - 1411 Kbps - 44.1 KHz - "
            "Stereo<br>");
  EXPECT_EQ(IndexFooterLine(), "<br>Made with Kesta</body></html>");
}

TEST(IndexPageTest, StyleLineIsTheFixedSheet) {
  const std::string style = IndexStyleLine();
  // The exact size catches a change anywhere that alters the length; the searches below pin down
  // the start, two spots inside with their spacing, and the end.
  EXPECT_EQ(style.size(), 803u);
  EXPECT_EQ(style.rfind("<style><!--html,body\t\t{", 0), 0u);
  EXPECT_NE(style.find("li      {margin-bottom:0.5em;}"), std::string::npos);
  EXPECT_NE(style.find("width:90%;  float:left;"), std::string::npos);
  // The closing text "--></style>" is 11 characters long.
  EXPECT_EQ(style.substr(style.size() - 11), "--></style>");
}

TEST(IndexPageTest, EmptyDescriptionLeavesTheParagraphEmptyAndHidesThePath) {
  const IndexPageFacts facts = TripFacts();
  // An empty description drops the whole paragraph text, "Source File - " and path included, but
  // the heading stays.
  const IndexPageTexts texts = IndexPageTextsFor(&facts, "");
  EXPECT_EQ(IndexBodyStartLine(texts), "</head><body><h2>Index for trip.avi</h2><p></p>");
}

TEST(IndexPageTest, WithoutAMovieTheTextsAreGeneric) {
  // A null pointer stands for no movie. The title then has no " - " part, and heading and facts
  // are empty, but a description still brings in "Source File - " with nothing after it.
  const IndexPageTexts texts = IndexPageTextsFor(nullptr, "Notes");
  EXPECT_EQ(texts.Title, "Kesta");
  EXPECT_EQ(texts.MetaDescription, "Kesta, kesta");
  EXPECT_EQ(texts.HeadingName, "");
  EXPECT_EQ(texts.FactsLine, "");
  EXPECT_EQ(texts.Paragraph, "Source File - <br><br>Notes<br><br>");
}

TEST(IndexPageTest, MovieValuesAreEscapedButTheDescriptionStaysMarkup) {
  IndexPageFacts facts = TripFacts();
  facts.FileName = "/movies/Tom & \"Jerry\" <3>.avi";
  facts.RootFileName = "Tom & \"Jerry\" <3>.avi";
  // The codec text goes into both the meta description and the facts line, so one apostrophe tests
  // the escaping of both.
  facts.Facts.CodecText = "it's";
  const IndexPageTexts texts = IndexPageTextsFor(&facts, "<i>line one\r\nline two</i>");
  EXPECT_EQ(texts.Title, "Kesta - Tom &amp; &quot;Jerry&quot; &lt;3&gt;.avi");
  EXPECT_EQ(texts.HeadingName, "Tom &amp; &quot;Jerry&quot; &lt;3&gt;.avi");
  EXPECT_NE(texts.MetaDescription.find("it&#39;s"), std::string::npos);
  EXPECT_NE(texts.FactsLine.find("it&#39;s"), std::string::npos);
  // The CR LF inside the description is kept too, so such a paragraph spans more than one line of
  // the page.
  EXPECT_EQ(texts.Paragraph,
            "Source File - /movies/Tom &amp; &quot;Jerry&quot; &lt;3&gt;.avi<br><br><i>line one\r\nline two</i><br><br>");
  // The frame line takes the raw file name and percent-encodes it: "&" becomes %26 and a quote
  // %22. No character that could end the attribute remains, so HTML escaping is not needed on top.
  EXPECT_EQ(IndexFrameLine("Tom & \"Jerry\" <3>00.jpg", "tmb_x.jpg"),
            "<a href=\"Tom%20%26%20%22Jerry%22%20%3C3%3E00.jpg\"><img border=\"0\" src=\"tmb_x.jpg\"></a>");
}

}  // namespace
}  // namespace kesta
