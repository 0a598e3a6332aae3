/*
 * Converts between QColor and numbers with red in the lowest byte, so 0x0000FF is pure red; alpha
 * is not carried over.
 */
#include "settings/WindowsColor.h"

namespace kesta {

QColor ColorFromWindows(std::uint32_t value) {
  return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>((value >> 16) & 0xFF));
}

std::uint32_t WindowsFromColor(const QColor& color) {
  return static_cast<std::uint32_t>(color.red()) | static_cast<std::uint32_t>(color.green()) << 8 |
         static_cast<std::uint32_t>(color.blue()) << 16;
}

QString WindowsColorText(std::uint32_t value) {
  // Padding only lengthens: 0xFF becomes "$0000FF", while eight digits stay eight.
  return QStringLiteral("$") + QString::number(value, 16).toUpper().rightJustified(6, QLatin1Char('0'));
}

}  // namespace kesta
