#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>

namespace kesta {

class TFileSource;

// What ProbeMovie got out of a file.
struct ProbeResult {
  bool Analysed = false;   // the analysis found at least one stream
  bool Opened = false;     // the playback graph was built
  std::int32_t Scheduled = 0;  // captures of the schedule
  std::int32_t Grabbed = 0;    // captures that gave a picture
};

// Treats the file as a dropped movie is treated: analyses it, opens it and
// grabs the captures of a schedule of every 2 percent with 3 percent avoided
// at each end: all of them, or at most MostGrabs spread from the first to the
// last; a position the schedule repeats is grabbed once. Errors the media layer reports as kesta::Error end the probe quietly;
// anything else (a crash, a foreign exception) is a fault and escapes.
ProbeResult ProbeMovie(TFileSource& source, const std::filesystem::path& file,
                       std::int32_t most_grabs = std::numeric_limits<std::int32_t>::max());

}  // namespace kesta
