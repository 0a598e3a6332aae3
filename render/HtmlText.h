#pragma once

#include <string>
#include <string_view>

namespace kesta {

// Text with & < > " and ' written as character references, so it stays text
// inside an element or a quoted attribute.
std::string HtmlEscaped(std::string_view text);

// A file name as a relative URL: every byte other than a letter, a digit and
// - . _ ~ is percent-encoded (UTF-8 bytes each), so blanks, '#', '%', '?' and
// ':' keep naming the file.
std::string UrlPathEncoded(std::string_view file_name);

// UTF-8 text as windows-1252 bytes; a character that code page cannot hold
// becomes a numeric character reference, so the page loses no character.
std::string Windows1252Text(std::string_view text);

}  // namespace kesta
