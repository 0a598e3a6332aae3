#pragma once

#include <QString>

namespace kesta {

// Starts program without arguments, detached from this process; false when it could not be started.
bool StartProgram(const QString& program);

// Ends this process at once with exit code 0: no close queries, no saving of
// settings, no clean-up.
[[noreturn]] void EndProcessAtOnce();

}  // namespace kesta
