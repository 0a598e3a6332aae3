/*
 * Fills the facts of a gallery by hand, turns them into XML lines and checks them in two ways.
 * Plain input is compared with exact strings, which also pins the CR LF layout. Input full of
 * markup goes through a file on disk and xmllint, so that the values are judged as an XML reader
 * gets them back.
 */
#include "render/GalleryDescription.h"

#include <gtest/gtest.h>

#include "render/TextFile.h"
#include "RenderTestSupport.h"
#include "XmlCheck.h"

namespace kesta {
namespace {

TEST(GalleryDescriptionTest, DocumentForTwelveFramesOfTrip) {
  GalleryFacts facts;
  facts.Count = 12;
  facts.PicturesPerRow = 4;
  facts.RowsPerPage = 4;
  // White reads the same in either byte order, so the order of the colours is left to the next
  // test.
  facts.BackColor = 0xFFFFFF;
  facts.FileExt = ".jpg";
  facts.FilePrefix = "trip";
  facts.Description = "Summer";
  const std::vector<std::string> lines = GalleryDocumentLines(facts);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  EXPECT_EQ(lines[1],
            "<gallery count=\"12\" pics_per_row=\"4\" rows_per_page=\"4\" bk_color=\"FFFFFF\" file_ext=\".jpg\" "
            "file_prefix=\"trip\" tmb_prefix=\"tmb_\">\r\n    <description>\r\n    <![CDATA[\r\nSummer\r\n    ]]>\r\n"
            "    </description>");
  EXPECT_EQ(lines[2], "</gallery>");
}

TEST(GalleryDescriptionTest, ColourIsBlueGreenRedWithSixDigitsAtLeast) {
  GalleryFacts facts;
  const struct {
    std::uint32_t color;
    // The value is printed as it stands, in hexadecimal: 0 is filled up to "000000", while
    // 0x80000005 keeps its eight digits.
    const char* text;
  } cases[] = {{0x0000FF, "0000FF"}, {0xFF0000, "FF0000"}, {0, "000000"}, {0x80000005, "80000005"}};
  for (const auto& c : cases) {
    facts.BackColor = c.color;
    EXPECT_NE(GalleryDocumentLines(facts)[1].find(std::string("bk_color=\"") + c.text + "\""), std::string::npos)
        << c.text;
  }
}

TEST(GalleryDescriptionTest, HostileNameAndDescriptionStayWellFormedAndIntact) {
  GalleryFacts facts;
  facts.Count = 2;
  facts.FileExt = ".png";
  facts.FilePrefix = "Tom & \"Jerry\" <3> 'x' \xC3\xA9t\xC3\xA9";
  // The "]]>" would end a CDATA section early, and XML 1.0 forbids the character 1. A parser turns
  // CR LF into LF, hence the bare line feeds in the value expected below.
  facts.Description = "ends ]]> early\r\n<b>bold</b> & \x01 more ]]>";
  facts.Note = "Quick look: each picture is the keyframe nearest its capture time, not the exact frame.";
  const std::filesystem::path file = FreshFolder("hostile_xml") / "gallery.xml";
  ReplaceFileContent(file, JoinLinesCrLf(GalleryDocumentLines(facts)));
  const XmlCheckResult parsed = ParseXmlWithXmllint(file);
  ASSERT_TRUE(parsed.WellFormed) << parsed.Output;
  EXPECT_EQ(XpathValue(file, "string(/gallery/@file_prefix)"), facts.FilePrefix);
  EXPECT_EQ(XpathValue(file, "string(/comment())"), " " + facts.Note + " ");
  // The reader sees the description back, the forbidden control character replaced.
  EXPECT_EQ(XpathValue(file, "string(/gallery/description)"),
            "\n    \nends ]]> early\n<b>bold</b> & \xEF\xBF\xBD more ]]>\n    \n    ");
}

}  // namespace
}  // namespace kesta
