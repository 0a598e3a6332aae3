/*
 * Looks the code up in the generic category, whose numbers are errno values.
 */
#include "core/SystemError.h"

#include <system_error>

namespace kesta {

std::string SystemErrorText(const std::string& what, int code) {
  if (code == 0) return what;
  return what + ": " + std::generic_category().message(code);
}

}  // namespace kesta
