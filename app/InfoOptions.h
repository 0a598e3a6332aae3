#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kesta {

// What kesta prints on standard output, before any window is made, when its
// first argument is --help (or -h) or --version; nothing for any other start,
// whose arguments are all movies.
std::optional<std::string> InfoOptionAnswer(const std::vector<std::string>& arguments);

}  // namespace kesta
