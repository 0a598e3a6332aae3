#pragma once

#include <string>

namespace kesta {

// The text of kesta-cli --list-keys: every setting key with what it means, the
// values it takes and its first-run default, from the key table.
std::string KeyListText();

}  // namespace kesta
