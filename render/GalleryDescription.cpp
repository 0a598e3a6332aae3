/*
 * Turns one set of gallery facts into the lines of gallery.xml. Attribute values and the CDATA
 * description go through different helpers, because each place has its own escaping rules.
 */
#include "render/GalleryDescription.h"

#include "core/Format.h"
#include "core/Globals.h"
#include "render/XmlText.h"

namespace kesta {

std::vector<std::string> GalleryDocumentLines(const GalleryFacts& facts) {
  // The number is padded to six places with blanks, which then become zeros: 0x00FF00 gives "
  // ff00", then "00ff00".
  const std::string back_color = SpacesToZeros(FormatText("%6x", {facts.BackColor}));
  std::string gallery = FormatText(
      "<gallery count=\"%d\" pics_per_row=\"%d\" rows_per_page=\"%d\" bk_color=\"%s\" file_ext=\"%s\" "
      "file_prefix=\"%s\" tmb_prefix=\"%s\">\r\n    <description>\r\n    <![CDATA[\r\n%s\r\n    ]]>\r\n    "
      "</description>",
      {facts.Count, facts.PicturesPerRow, facts.RowsPerPage, back_color, XmlAttributeValue(facts.FileExt),
       XmlAttributeValue(facts.FilePrefix), "tmb_", XmlCdataContent(facts.Description)});
  std::vector<std::string> lines = {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>"};
  if (!facts.Note.empty()) lines.push_back("<!-- " + facts.Note + " -->");
  // This entry leaves the gallery element open; the next one closes it.
  lines.push_back(std::move(gallery));
  lines.push_back("</gallery>");
  return lines;
}

}  // namespace kesta
