#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/Settings.h"

namespace kesta {

// The first-run store (every key of the table, in table order) with some values replaced.
TSettings SettingsWith(const std::vector<std::pair<std::string, std::string>>& values);

}  // namespace kesta
