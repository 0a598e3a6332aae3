/*
 * Converts text for the HTML page: escaping for markup, percent-encoding for links and re-encoding
 * from UTF-8 to windows-1252. The first two work byte by byte, the last by code point.
 */
#include "render/HtmlText.h"

#include <array>

#include "core/Utf8.h"

namespace kesta {
namespace {

// Code points of the windows-1252 bytes 0x80..0x9F; 0 where the byte is unassigned.
constexpr std::array<char32_t, 32> kHighBytes = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The windows-1252 byte of a code point, or -1.
int Windows1252Byte(char32_t c) {
  // In these ranges the byte equals the code point.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  // The position gives the byte: U+2122 is entry 25, so 0x80 + 25 = 0x99. The 0 entries cannot
  // match, because U+0000 has already returned above.
  for (std::size_t i = 0; i < kHighBytes.size(); ++i) {
    if (kHighBytes[i] == c) return static_cast<int>(0x80 + i);
  }
  return -1;
}

}  // namespace

std::string HtmlEscaped(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  // One pass over the input, so the & of an added reference is not escaped again. Bytes of
  // multi-byte UTF-8 characters are all 0x80 or above and pass through unchanged.
  for (const char c : text) {
    switch (c) {
      case '&': result += "&amp;"; break;
      case '<': result += "&lt;"; break;
      case '>': result += "&gt;"; break;
      case '"': result += "&quot;"; break;
      case '\'': result += "&#39;"; break;
      default: result += c;
    }
  }
  return result;
}

std::string UrlPathEncoded(std::string_view file_name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string result;
  for (const char c : file_name) {
    // Where char is signed, a byte such as 0xC3 would be negative and index kHex out of bounds. As
    // unsigned, its halves 12 and 3 give "%C3".
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                       byte == '-' || byte == '.' || byte == '_' || byte == '~';
    if (plain) {
      result += c;
    } else {
      result += '%';
      result += kHex[byte >> 4];
      result += kHex[byte & 0x0F];
    }
  }
  return result;
}

std::string Windows1252Text(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  ForEachCodePoint(text, [&](char32_t c) {
    const int byte = Windows1252Byte(c);
    // A reference to a C1 control would be read as windows-1252 by browsers; show it as U+FFFD.
    const char32_t shown = (c >= 0x80 && c <= 0x9F) ? 0xFFFD : c;
    if (byte >= 0) {
      result += static_cast<char>(byte);
    } else {
      // U+4E2D becomes "&#20013;", while the control U+0085 becomes "&#65533;".
      result += "&#" + std::to_string(static_cast<std::uint32_t>(shown)) + ";";
    }
  });
  return result;
}

}  // namespace kesta
