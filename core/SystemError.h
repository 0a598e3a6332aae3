#pragma once

#include <cerrno>
#include <string>

namespace kesta {

// what + ": " + the system's text for the error number code, or what alone
// when code is 0.
std::string SystemErrorText(const std::string& what, int code = errno);

}  // namespace kesta
