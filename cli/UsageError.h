#pragma once

#include "core/Error.h"

namespace kesta {

// A bad option, value or settings line: the command line ends with status 2.
class UsageError : public Error {
public:
  using Error::Error;
};

}  // namespace kesta
