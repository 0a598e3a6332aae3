/*
 * Implements a small printf-like formatter on top of fmt. FormatText copies plain characters and,
 * at each '%', lets ReadConversion parse the conversion and Converted render the next argument.
 * Mismatches end in Refuse, which throws with the whole format text. The one piece of shared state
 * is the decimal separator, kept in an atomic and looked up on first use.
 */
#include "core/Format.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <locale>
#include <optional>

#include "core/Error.h"

namespace kesta {
namespace {

// 0 means the separator has not been determined yet.
std::atomic<char> g_separator{0};

char SeparatorFromEnvironment() {
  try {
    const std::locale user("");
    return std::use_facet<std::numpunct<char>>(user).decimal_point();
  } catch (const std::exception&) {
    return '.';  // an unknown or broken locale name: fall back to the C locale
  }
}

// One conversion of a format text: %[-][width][.precision]letter.
struct Conversion {
  bool LeftAlign = false;
  int Width = 0;
  // Empty when the format gives no precision, which differs from an explicit 0; only 'f' uses it.
  std::optional<int> Precision;
  char Letter = 0;
};

[[noreturn]] void Refuse(std::string_view format) {
  throw Error("Format '" + std::string(format) + "' invalid or incompatible with argument");
}

// Moves i past the digits. Without any digit it returns 0 and leaves i alone, so "%d" has width 0,
// which adds no blanks.
int ReadDigits(std::string_view format, std::size_t& i) {
  int number = 0;
  while (i < format.size() && format[i] >= '0' && format[i] <= '9') number = number * 10 + (format[i++] - '0');
  return number;
}

// Reads the conversion that starts after the '%' at format[i]; leaves i on its letter.
Conversion ReadConversion(std::string_view format, std::size_t& i) {
  Conversion conversion;
  if (i < format.size() && format[i] == '-') {
    conversion.LeftAlign = true;
    ++i;
  }
  conversion.Width = ReadDigits(format, i);
  // ++i steps over the point before the digits are read; "%.f" therefore means precision 0.
  if (i < format.size() && format[i] == '.') conversion.Precision = ReadDigits(format, ++i);
  if (i >= format.size()) Refuse(format);
  conversion.Letter = format[i];
  return conversion;
}

// The value is turned into text first and padded afterwards, so numbers and texts align alike: 42
// with "%5d" gets three blanks in front, with "%-5d" three behind. The spec is a runtime value
// because the precision is known only then.
template <typename T>
std::string Aligned(const Conversion& conversion, const T& value, std::string_view spec) {
  const std::string text = fmt::format(fmt::runtime(spec), value);
  return conversion.LeftAlign ? fmt::format("{:<{}}", text, conversion.Width)
                              : fmt::format("{:>{}}", text, conversion.Width);
}

// The letter must suit the type held in the argument. An integer is accepted for 'f', but a double
// is refused for 'd' and 'x'. Cases that break out of the switch reach Refuse at the end.
std::string Converted(const Conversion& conversion, const FormatArg& arg, std::string_view format) {
  const auto& value = arg.Value();
  const auto* integer = std::get_if<std::int64_t>(&value);
  switch (conversion.Letter) {
    case 'd':
      if (integer != nullptr) return Aligned(conversion, *integer, "{}");
      break;
    case 'x':
    case 'X':
      // Negative numbers show their 64-bit pattern: -1 becomes sixteen F digits.
      if (integer != nullptr) return Aligned(conversion, static_cast<std::uint64_t>(*integer), "{:X}");
      break;
    case 'f': {
      const auto* number = std::get_if<double>(&value);
      if (number == nullptr && integer == nullptr) break;
      const double x = number != nullptr ? *number : static_cast<double>(*integer);
      // The doubled braces come out as single ones, so precision 2 builds the spec "{:.2f}".
      std::string text = Aligned(conversion, x, fmt::format("{{:.{}f}}", conversion.Precision.value_or(2)));
      // The point is exchanged after padding, which adds only blanks, so the number's own point is
      // the only one affected.
      std::replace(text.begin(), text.end(), '.', DecimalSeparator());
      return text;
    }
    case 's':
      if (const auto* text = std::get_if<std::string>(&value)) return Aligned(conversion, *text, "{}");
      break;
    default:
      break;
  }
  Refuse(format);
}

}  // namespace

char DecimalSeparator() {
  char separator = g_separator.load();
  if (separator == 0) {
    separator = SeparatorFromEnvironment();
    g_separator.store(separator);
  }
  return separator;
}

// Storing 0 makes the next DecimalSeparator call consult the environment again.
void SetDecimalSeparator(char separator) { g_separator.store(separator); }

// Arguments are used strictly in order, and any left over are ignored. Inserted text is not
// scanned again, so a '%' inside an argument is copied as it is.
std::string FormatText(std::string_view format, std::initializer_list<FormatArg> args) {
  std::string out;
  auto next = args.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
    } else if (i + 1 < format.size() && format[i + 1] == '%') {
      out += '%';
      ++i;
    } else {
      // ReadConversion leaves i on the letter, and the loop's own ++i then moves past it.
      const Conversion conversion = ReadConversion(format, ++i);
      if (next == args.end()) Refuse(format);
      out += Converted(conversion, *next++, format);
    }
  }
  return out;
}

}  // namespace kesta
