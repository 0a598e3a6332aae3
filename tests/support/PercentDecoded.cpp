/*
 * Copies a string while turning percent escapes into bytes: "a%20b" gives "a b", and a "%" with
 * fewer than two characters after it stays.
 */
#include "support/PercentDecoded.h"

namespace kesta {

std::string PercentDecoded(const std::string& url) {
  std::string name;
  for (std::size_t i = 0; i < url.size(); ++i) {
    if (url[i] == '%' && i + 2 < url.size()) {
      name += static_cast<char>(std::stoi(url.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      name += url[i];
    }
  }
  return name;
}

}  // namespace kesta
