#include "app/InfoOptions.h"

#include "core/Version.h"
#include "media/Confinement.h"

namespace kesta {
namespace {

// The manual page's option list is made from this text, so it follows the
// layout help2man reads: a usage line, a paragraph, then indented options.
constexpr const char* kHelpText =
    "Usage: kesta [MOVIE]...\n"
    "Indexes movies in a window: frame images, contact-sheet pages, an HTML index\n"
    "page or a web-gallery description, as the settings dialog says.\n"
    "\n"
    "Each MOVIE named is indexed, one after another, a second after the window\n"
    "appears. Without one, the window waits for movies dropped on it or chosen\n"
    "with Ctrl+I.\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this help and end\n"
    "      --version  show the version and end\n";

}  // namespace

std::optional<std::string> InfoOptionAnswer(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return std::nullopt;
  if (arguments.front() == "--help" || arguments.front() == "-h") return kHelpText;
  if (arguments.front() == "--version") {
    // On a kernel that cannot confine the decoders, a second line says so.
    const std::string gaps = ConfinementGaps();
    return std::string(kVersionText) + "\n" + (gaps.empty() ? "" : "warning: " + gaps + "\n");
  }
  return std::nullopt;
}

}  // namespace kesta
