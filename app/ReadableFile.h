#pragma once

#include <QString>

namespace kesta {

// Why the file cannot be read, in the system's words ("<file>: No such file or
// directory"); empty when it is a regular file that opens for reading.
QString UnreadableFileMessage(const QString& file);

}  // namespace kesta
