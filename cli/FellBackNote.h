#pragma once

#include <string>

namespace kesta {

class TSettings;

// What kesta-cli says of a movie whose schedule fell back to every 5 percent:
// "every 1 minute is not shorter than the movie (10 s); indexing every 5 percent".
// Asked holds the schedule the options asked for; Duration is the movie's length in seconds.
std::string FellBackNote(const TSettings& asked, double duration);

}  // namespace kesta
