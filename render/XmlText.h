#pragma once

#include <string>
#include <string_view>

namespace kesta {

// UTF-8 text with every character XML 1.0 does not allow (most control
// characters, U+FFFE, U+FFFF, malformed bytes) replaced by U+FFFD.
std::string XmlCharacters(std::string_view text);

// Text for a double- or single-quoted attribute value: allowed characters only,
// & < > " ' and tab, line feed, carriage return as references, so a reader gets the text back unchanged.
std::string XmlAttributeValue(std::string_view text);

// Text for the inside of a CDATA section: allowed characters only, and every
// "]]>" split across two sections so the text does not end the section early.
std::string XmlCdataContent(std::string_view text);

}  // namespace kesta
