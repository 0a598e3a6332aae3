#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kesta {

// The text-to-integer conversion every settings reader uses: a whole decimal
// number with an optional sign and no blanks. Anything else, or a value out of
// range, throws kesta::Error("'<text>' is not a valid integer value").
std::int32_t StrToInt(std::string_view text);
std::int64_t StrToInt64(std::string_view text);

// A stored colour: "$" followed by hexadecimal digits (a 32-bit pattern such
// as "$FFFFFF"), or a decimal number as StrToInt reads it; anything else throws
// the same error as StrToInt.
std::uint32_t ColorValueFromText(std::string_view text);

// The same message the conversions throw, for readers that check by hand.
std::string NotAnIntegerMessage(std::string_view text);

}  // namespace kesta
