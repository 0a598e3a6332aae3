#pragma once

#include <cstdint>

#include <QColor>
#include <QString>

namespace kesta {

// Colours travel as Windows colour values, 0x00BBGGRR.
QColor ColorFromWindows(std::uint32_t value);
std::uint32_t WindowsFromColor(const QColor& color);

// "$" followed by the value in upper-case hexadecimal, at least 6 digits ("$FFFFFF").
QString WindowsColorText(std::uint32_t value);

}  // namespace kesta
