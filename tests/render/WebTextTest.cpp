/*
 * Checks the text encoders used when names and captions are written into HTML, URLs, Windows-1252
 * pages and XML. Each encoder has its own idea of which characters are dangerous, so the same
 * inputs, such as quotes, '&' and accented letters, come out differently from test to test.
 */
#include <gtest/gtest.h>

#include "render/HtmlText.h"
#include "render/XmlText.h"

namespace kesta {
namespace {

TEST(WebTextTest, HtmlEscapesMarkupCharacters) {
  EXPECT_EQ(HtmlEscaped(R"(Tom & "Jerry's" <b>)"), "Tom &amp; &quot;Jerry&#39;s&quot; &lt;b&gt;");
  EXPECT_EQ(HtmlEscaped("plain \xC3\xA9t\xC3\xA9"), "plain \xC3\xA9t\xC3\xA9");
}

TEST(WebTextTest, UrlPathEncodingKeepsOnlyUnreservedBytes) {
  // Encoding works on UTF-8 bytes, so a two-byte letter becomes two escapes: \xC3\xA9 gives
  // %C3%A9. Letters, digits, '-', '.', '_' and '~' stay as they are.
  const struct {
    const char* name;
    const char* url;
  } cases[] = {
      {"trip00.jpg", "trip00.jpg"},
      {"trip #2 00.jpg", "trip%20%232%2000.jpg"},
      {"50% off00.jpg", "50%25%20off00.jpg"},
      {"what?00.jpg", "what%3F00.jpg"},
      {"c:lip00.jpg", "c%3Alip00.jpg"},
      {"a&b<c>\"'.jpg", "a%26b%3Cc%3E%22%27.jpg"},
      {"\xC3\xA9t\xC3\xA9.jpg", "%C3%A9t%C3%A9.jpg"},
      {"tmb_x-y~z.jpg", "tmb_x-y~z.jpg"},
  };
  for (const auto& c : cases) EXPECT_EQ(UrlPathEncoded(c.name), c.url) << c.name;
}

TEST(WebTextTest, Windows1252KeepsEveryCharacter) {
  // Characters of the code page become one byte; others become decimal references, so U+65E5 gives
  // &#26085;. Controls and malformed bytes turn into U+FFFD, which is 65533. Markup passes through
  // unchanged, so escaping is a separate step.
  const struct {
    const char* utf8;
    const char* page;
  } cases[] = {
      {"abc <b>", "abc <b>"},
      {"\xC3\xA9t\xC3\xA9", "\xE9t\xE9"},                      // Latin-1 range
      {"\xE2\x82\xAC 5 \xE2\x80\x9Cq\xE2\x80\x9D", "\x80 5 \x93q\x94"},  // € and curly quotes live at 0x80..0x9F
      {"\xE6\x97\xA5\xE6\x9C\xAC", "&#26085;&#26412;"},       // not in the code page
      {"\xF0\x9F\x8E\xAC", "&#127916;"},                      // beyond the basic plane
      {"\xC2\x81", "&#65533;"},                               // a C1 control
      {"bad\xFFz", "bad&#65533;z"},                           // a malformed byte
  };
  for (const auto& c : cases) EXPECT_EQ(Windows1252Text(c.utf8), c.page) << c.utf8;
}

TEST(WebTextTest, XmlAttributeValueIsEscapedAndValid) {
  EXPECT_EQ(XmlAttributeValue("a&b<c>\"d'e"), "a&amp;b&lt;c&gt;&quot;d&apos;e");
  // An XML parser turns a raw line feed or tab in an attribute into a space; written as references
  // they survive.
  EXPECT_EQ(XmlAttributeValue("line\none\ttab"), "line&#10;one&#9;tab");
  EXPECT_EQ(XmlAttributeValue("bell\x07"), "bell\xEF\xBF\xBD");
  EXPECT_EQ(XmlAttributeValue("\xC3\xA9t\xC3\xA9"), "\xC3\xA9t\xC3\xA9");
}

TEST(WebTextTest, XmlCharactersReplacesWhatXmlForbids) {
  // The explicit length keeps the zero byte in the string. The expected literal is split because a
  // 'b' directly after \xBD would be read as another hexadecimal digit.
  EXPECT_EQ(XmlCharacters(std::string("a\0b", 3)), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(XmlCharacters("\xEF\xBF\xBE"), "\xEF\xBF\xBD");          // U+FFFE
  // Each of the three bytes is replaced on its own, hence three replacement characters.
  EXPECT_EQ(XmlCharacters("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // an encoded surrogate
  EXPECT_EQ(XmlCharacters("ok\r\n\t\xF0\x9F\x8E\xAC"), "ok\r\n\t\xF0\x9F\x8E\xAC");
}

TEST(WebTextTest, CdataContentSplitsEverySectionEnd) {
  EXPECT_EQ(XmlCdataContent("plain <b>&</b>"), "plain <b>&</b>");
  // A CDATA section cannot contain its own end mark, so the mark is cut after "]]": that section
  // closes and a new one opens with the '>'.
  EXPECT_EQ(XmlCdataContent("a]]>b"), "a]]]]><![CDATA[>b");
  EXPECT_EQ(XmlCdataContent("]]>]]>"), "]]]]><![CDATA[>]]]]><![CDATA[>");
  EXPECT_EQ(XmlCdataContent("]]]>"), "]]]]]><![CDATA[>");
}

}  // namespace
}  // namespace kesta
