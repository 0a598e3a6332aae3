#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace kesta {

// One argument of FormatText: an integer (any width), a floating-point number or a text.
class FormatArg {
public:
  FormatArg(int value) : value_(static_cast<std::int64_t>(value)) {}
  FormatArg(long value) : value_(static_cast<std::int64_t>(value)) {}
  FormatArg(long long value) : value_(static_cast<std::int64_t>(value)) {}
  FormatArg(unsigned value) : value_(static_cast<std::int64_t>(value)) {}
  FormatArg(unsigned long value) : value_(static_cast<std::int64_t>(value)) {}
  FormatArg(unsigned long long value) : value_(static_cast<std::int64_t>(value)) {}
  FormatArg(double value) : value_(value) {}
  FormatArg(const char* value) : value_(std::string(value)) {}
  FormatArg(std::string value) : value_(std::move(value)) {}
  FormatArg(std::string_view value) : value_(std::string(value)) {}

  const std::variant<std::int64_t, double, std::string>& Value() const { return value_; }

private:
  std::variant<std::int64_t, double, std::string> value_;
};

// Formats like the system's format texts: %d (decimal, 64-bit), %s (text),
// %x (upper-case hexadecimal), %f (two decimals unless a precision is given,
// e.g. %2.2f), %% (a percent sign); a number between '%' and the letter is a
// minimum width, filled with blanks on the left ("%-5d" fills on the right).
// Floating-point numbers use DecimalSeparator(). A %d given a double, or a
// missing argument, throws kesta::Error.
std::string FormatText(std::string_view format, std::initializer_list<FormatArg> args);

// The user's decimal separator: taken from the environment's locale
// (LC_ALL, LC_NUMERIC, LANG) on first use; tests pin it with SetDecimalSeparator.
char DecimalSeparator();
void SetDecimalSeparator(char separator);

}  // namespace kesta
