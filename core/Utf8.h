#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kesta {

// Calls visit(code_point) for each character of a UTF-8 text. A byte that does not
// start a well-formed sequence (overlong, surrogate, beyond U+10FFFF, cut short)
// is passed on as U+FFFD, so every input has a reading.
template <typename Visit>
void ForEachCodePoint(std::string_view text, Visit visit);

// Appends the UTF-8 encoding of a code point.
void AppendUtf8(std::string& text, char32_t code_point);

// The longest prefix of Text of at most max_bytes bytes that does not cut a UTF-8 sequence.
std::string_view Utf8Prefix(std::string_view text, std::size_t max_bytes);

// Decodes one character at text[pos]; advances pos past it. Malformed input gives U+FFFD
// and advances one byte.
char32_t NextCodePoint(std::string_view text, std::size_t& pos);

template <typename Visit>
void ForEachCodePoint(std::string_view text, Visit visit) {
  std::size_t pos = 0;
  while (pos < text.size()) visit(NextCodePoint(text, pos));
}

}  // namespace kesta
