#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "cli/Catalogue.h"

namespace kesta {

// The catalogue as one HTML5 page that opens fast with 100,000 movies: the
// number of movies, their total duration and the failed ones on top; the
// movies as compact JSON in the page, sorted by name, of which a script shows
// a screenful at a time as the reader scrolls, each with its poster (loaded
// lazily), name, folder, duration, shown size, codec, file size and warning,
// linked to its result; a search by name and sorting by name, duration or
// size. Names sort by letter, whatever the case and the accents of Latin
// letters. Links are relative to PageFolder and percent-encoded byte for byte,
// so the page works from a file:// address and from any web server. Paths must be absolute.
std::string CataloguePage(const std::vector<CatalogueEntry>& entries, const std::vector<CatalogueFailure>& failures,
                          const std::filesystem::path& page_folder);

// "H:MM:SS" of Seconds, rounded to whole seconds; hours go past 24.
std::string DurationText(double seconds);

// Target as a URL relative to From (both absolute), each name percent-encoded.
std::string RelativeUrl(const std::filesystem::path& target, const std::filesystem::path& from);

}  // namespace kesta
