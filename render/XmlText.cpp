/*
 * Makes text fit for an XML file. Both escaping functions first pass their input through
 * XmlCharacters, which rebuilds it code point by code point, and only then treat the characters
 * that are special in their place.
 */
#include "render/XmlText.h"

#include "core/Utf8.h"

namespace kesta {
namespace {

bool AllowedInXml(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace

std::string XmlCharacters(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  ForEachCodePoint(text, [&](char32_t c) { AppendUtf8(result, AllowedInXml(c) ? c : 0xFFFD); });
  return result;
}

std::string XmlAttributeValue(std::string_view text) {
  std::string result;
  for (const char c : XmlCharacters(text)) {
    switch (c) {
      case '&': result += "&amp;"; break;
      case '<': result += "&lt;"; break;
      case '>': result += "&gt;"; break;
      case '"': result += "&quot;"; break;
      case '\'': result += "&apos;"; break;
      // Left bare, these three would reach a reader as spaces, since XML parsers normalize white
      // space in attribute values.
      case '\t': result += "&#9;"; break;
      case '\n': result += "&#10;"; break;
      case '\r': result += "&#13;"; break;
      default: result += c;
    }
  }
  return result;
}

std::string XmlCdataContent(std::string_view text) {
  const std::string allowed = XmlCharacters(text);
  std::string result;
  std::size_t start = 0;
  for (std::size_t end = allowed.find("]]>"); end != std::string::npos; end = allowed.find("]]>", start)) {
    result.append(allowed, start, end - start);
    // The "]]" ends the first section's text and the ">" starts the next one's, so "a]]>b" is read
    // back as the same five characters.
    result += "]]]]><![CDATA[>";
    start = end + 3;
  }
  result.append(allowed, start);
  return result;
}

}  // namespace kesta
