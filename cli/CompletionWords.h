#pragma once

#include <string>

namespace CLI {
class App;
}

namespace kesta {

// What bash completion needs to know of kesta-cli's command line, one line per
// option name: the name, its kind (flag, value, file, dir or words) and, for
// words, the words it takes. A last line "FILE movie EXT..." names the movie
// extensions the program offers. Hidden options are left out.
std::string CompletionWords(const CLI::App& app);

}  // namespace kesta
