/*
 * Derives the movie and number parts of output file names.
 */
#include "render/OutputNames.h"

#include "core/Globals.h"
#include "core/Utf8.h"

namespace kesta {

std::string RootNameOf(const std::filesystem::path& movie) {
  std::string name = movie.filename().string();
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return std::string(Utf8Prefix(name, kMaxRootNameBytes));
}

std::string IndexText(std::int32_t index, std::int32_t total, bool plain) {
  if (plain) return std::to_string(index);
  // The width is the digit count of total: index 7 of 120 gives "007", and plain gives "7".
  return ZeroPadded(static_cast<std::int32_t>(std::to_string(total).size()), index);
}

}  // namespace kesta
