/*
 * Converts setting texts to integers strictly: the whole text must be the number. StrToInt builds
 * on StrToInt64, and ColorValueFromText falls back on StrToInt when there is no '$'. All failures
 * carry the same message with the full original text.
 */
#include "core/Convert.h"

#include <charconv>
#include <limits>

#include "core/Error.h"

namespace kesta {

std::string NotAnIntegerMessage(std::string_view text) {
  return "'" + std::string(text) + "' is not a valid integer value";
}

std::int64_t StrToInt64(std::string_view text) {
  std::string_view digits = text;
  // from_chars does not accept a leading '+', so it is removed here.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  // from_chars accepts a leading '-' itself; refuse "+-1" and a lone sign.
  if (digits.empty() || (text.front() == '+' && digits.front() == '-')) throw Error(NotAnIntegerMessage(text));
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 10);
  // from_chars stops quietly at the first character it cannot use. Comparing end with the end of
  // the text is what refuses "12a".
  if (error != std::errc() || end != digits.data() + digits.size()) throw Error(NotAnIntegerMessage(text));
  return value;
}

std::int32_t StrToInt(std::string_view text) {
  const std::int64_t value = StrToInt64(text);
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
    throw Error(NotAnIntegerMessage(text));
  }
  return static_cast<std::int32_t>(value);
}

std::uint32_t ColorValueFromText(std::string_view text) {
  // The cast keeps the bit pattern, so "-1" becomes $FFFFFFFF.
  if (text.empty() || text.front() != '$') return static_cast<std::uint32_t>(StrToInt(text));
  const std::string_view digits = text.substr(1);
  std::uint32_t value = 0;
  // "$FF" gives 255. A value that needs more than 32 bits is reported as an error, not cut off.
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
    throw Error(NotAnIntegerMessage(text));
  }
  return value;
}

}  // namespace kesta
