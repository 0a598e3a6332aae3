#pragma once

#include <stdexcept>
#include <string>

namespace kesta {

// Every failure Kesta reports carries the message the user will read.
class Error : public std::runtime_error {
public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace kesta
