#pragma once

#include <string_view>

namespace kesta {

// Equality without regard to letter case (ASCII letters; other bytes compare exactly).
bool SameText(std::string_view a, std::string_view b);

}  // namespace kesta
