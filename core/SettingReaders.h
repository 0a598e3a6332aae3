#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/SettingKeys.h"

namespace kesta {

class TSettings;

// Typed readers of the store: each reads its setting's text with ReadValue and
// applies what the key table says of it. A numeric text that is not a whole
// number throws "'<text>' is not a valid integer value".

// A check box: true when the number is not 0.
bool ReadFlag(const TSettings& settings, SettingId id);
// A numeric edit field: the number, brought within the field's range.
std::int32_t ReadNumber(const TSettings& settings, SettingId id);
// A list box: the item position; a position outside the items gives the
// position the fallback text names (a key without fallback keeps the number).
std::int32_t ReadItem(const TSettings& settings, SettingId id);
// A colour: the 0x00BBGGRR value of "$" + hexadecimal or a decimal text.
std::uint32_t ReadColour(const TSettings& settings, SettingId id);
// A text field, unchanged.
std::string ReadText(const TSettings& settings, SettingId id);

// The whole number Text if it lies within Range; otherwise throws kesta::Error
// with "'<text>' is not a valid integer value" or "<n> is not within <min> to <max>".
std::int32_t NumberWithin(std::string_view text, const IntRange& range);

}  // namespace kesta
