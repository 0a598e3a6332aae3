#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "cli/Catalogue.h"

namespace kesta {

// The catalogue as one static HTML5 page: the number of movies and their total
// duration on top, then per movie, sorted by name, its poster (loaded lazily),
// name, duration, shown size, codec and file size, with links to its result.
// Names sort by letter, whatever the case and the accents of Latin letters.
// Links are relative to PageFolder and percent-encoded, so the page works from
// a file:// address and from any web server. Paths must be absolute.
std::string CataloguePage(const std::vector<CatalogueEntry>& entries, const std::filesystem::path& page_folder);

// "H:MM:SS" of Seconds, rounded to whole seconds; hours go past 24.
std::string DurationText(double seconds);

// Target as a URL relative to From (both absolute), each name percent-encoded.
std::string RelativeUrl(const std::filesystem::path& target, const std::filesystem::path& from);

}  // namespace kesta
