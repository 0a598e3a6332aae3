#include "core/Format.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <locale>
#include <optional>

#include "core/Error.h"

namespace kesta {
namespace {

std::atomic<char> g_separator{0};

char SeparatorFromEnvironment() {
  try {
    const std::locale user("");
    return std::use_facet<std::numpunct<char>>(user).decimal_point();
  } catch (const std::exception&) {
    return '.';  // an unknown or broken locale name: fall back to the C locale
  }
}

std::string Pad(std::string text, int width, bool left_align) {
  if (width > 0 && static_cast<int>(text.size()) < width) {
    const std::string fill(static_cast<std::size_t>(width) - text.size(), ' ');
    text = left_align ? text + fill : fill + text;
  }
  return text;
}

std::string FormatFloat(double value, int precision) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%.*f", precision, value);
  std::string text = buffer;
  for (char& c : text) {
    if (c == '.') c = DecimalSeparator();
  }
  return text;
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

void SetDecimalSeparator(char separator) { g_separator.store(separator); }

std::string FormatText(std::string_view format, std::initializer_list<FormatArg> args) {
  std::string out;
  auto next = args.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    ++i;
    if (i < format.size() && format[i] == '%') {
      out += '%';
      continue;
    }
    bool left_align = false;
    if (i < format.size() && format[i] == '-') {
      left_align = true;
      ++i;
    }
    int width = 0;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') width = width * 10 + (format[i++] - '0');
    std::optional<int> precision;
    if (i < format.size() && format[i] == '.') {
      ++i;
      int p = 0;
      while (i < format.size() && format[i] >= '0' && format[i] <= '9') p = p * 10 + (format[i++] - '0');
      precision = p;
    }
    if (i >= format.size()) throw Error("Format '" + std::string(format) + "' invalid or incompatible with argument");
    if (next == args.end()) throw Error("Format '" + std::string(format) + "' invalid or incompatible with argument");
    const auto& value = next->Value();
    ++next;
    std::string piece;
    switch (format[i]) {
      case 'd':
      case 'x':
      case 'X': {
        const auto* integer = std::get_if<std::int64_t>(&value);
        if (integer == nullptr) throw Error("Format '" + std::string(format) + "' invalid or incompatible with argument");
        char buffer[32];
        if (format[i] == 'd') {
          std::snprintf(buffer, sizeof buffer, "%" PRId64, *integer);
        } else {
          std::snprintf(buffer, sizeof buffer, "%" PRIX64, static_cast<std::uint64_t>(*integer));
        }
        piece = buffer;
        break;
      }
      case 'f': {
        double number = 0;
        if (const auto* d = std::get_if<double>(&value)) {
          number = *d;
        } else if (const auto* n = std::get_if<std::int64_t>(&value)) {
          number = static_cast<double>(*n);
        } else {
          throw Error("Format '" + std::string(format) + "' invalid or incompatible with argument");
        }
        piece = FormatFloat(number, precision.value_or(2));
        break;
      }
      case 's': {
        if (const auto* s = std::get_if<std::string>(&value)) {
          piece = *s;
        } else {
          throw Error("Format '" + std::string(format) + "' invalid or incompatible with argument");
        }
        break;
      }
      default:
        throw Error("Format '" + std::string(format) + "' invalid or incompatible with argument");
    }
    out += Pad(std::move(piece), width, left_align);
  }
  return out;
}

}  // namespace kesta
