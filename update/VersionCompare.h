#pragma once

#include <QString>

namespace kesta {

// Orders versions as semantic versions do. A version is a release part,
// optionally followed by "-" and a pre-release part, optionally followed by
// "+" and build data, which plays no part in the order. Release parts compare
// dot-separated part by part as numbers (1.0.0.10 is above 1.0.0.9); a
// missing part counts as 0. Versions from the update server are valid update
// versions (IsValidUpdateVersion), whose release parts are all numbers; a
// part that is not one (only an odd running version could have it) compares
// as text by character code. A pre-release is below its release
// (1.0.1.0-beta < 1.0.1.0). Two pre-release parts compare identifier by
// identifier: numbers as numbers and below any text, texts by character code,
// and the shorter list is below when all its identifiers are equal.
// Negative, zero or positive as a is below, equal to or above b.
int CompareVersions(const QString& a, const QString& b);

// True for a version with a pre-release part (1.0.1.0-beta, 2.0-rc1+b7).
bool IsPreRelease(const QString& version);

// Whether the update check offers latest to a program running version
// running: latest must be newer, and a pre-release is offered only to a
// program that is a pre-release itself.
bool IsOfferedUpdate(const QString& latest, const QString& running);

}  // namespace kesta
