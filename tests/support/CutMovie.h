#pragma once

#include <filesystem>

namespace kesta::testing {

// The first half of an MP4 of 10 seconds at 25 frames a second (160 x 120, no
// sound, its index before its data) at Cut: it opens, and its pictures end
// at 5 seconds, as in a damaged or half-copied file.
void MakeCutMovie(const std::filesystem::path& cut);

}  // namespace kesta::testing
