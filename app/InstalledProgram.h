#pragma once

#include <QString>

namespace kesta {

// The prefix Kesta is installed under ("cmake --install --prefix" or a
// package), read from the layout around the executable: the program lies in
// <prefix>/bin and its desktop entry in <prefix>/share/applications. Empty for
// a program run from anywhere else, such as a build folder.
QString InstallPrefix(const QString& executable);

}  // namespace kesta
