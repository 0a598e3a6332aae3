#pragma once

#include <string>

namespace kesta {

// A link of a page as the file name it stands for: every "%XX" becomes its byte.
std::string PercentDecoded(const std::string& url);

}  // namespace kesta
