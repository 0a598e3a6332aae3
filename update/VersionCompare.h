#pragma once

#include <QString>

namespace kesta {

// Compares dotted versions part by part: parts that are both decimal numbers
// compare as numbers (1.0.0.10 is above 1.0.0.9), other parts as texts by
// character code; a missing or empty part counts as 0. Negative, zero or
// positive as a is below, equal to or above b.
int CompareVersions(const QString& a, const QString& b);

}  // namespace kesta
