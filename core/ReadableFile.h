#pragma once

#include <filesystem>
#include <string>

namespace kesta {

// Why the file cannot be read, in the system's words ("No such file or
// directory", "Is a directory", "Permission denied"); empty when it is a
// regular file that opens for reading. Both fronts refuse a file with it.
std::string UnreadableReason(const std::filesystem::path& file);

}  // namespace kesta
