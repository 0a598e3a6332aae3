#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace kesta {

// A file system holds at most this many bytes in one name.
inline constexpr std::size_t kMaxFileNameBytes = 255;

// Longest movie name the output names are built from: room is left for the
// longest addition, "_Collage_" + ten digits + a four-byte extension, and for
// the suffix of the temporary file an image is first written to.
inline constexpr std::size_t kMaxRootNameBytes = kMaxFileNameBytes - 9 - 10 - 4 - 21;

// The movie's file name without folder and without its last extension
// ("trip.2008.avi" gives "trip.2008"), shortened to kMaxRootNameBytes on a
// character boundary so every output name made from it can be written.
std::string RootNameOf(const std::filesystem::path& movie);

// Index in decimal, zero filled to the number of digits of total unless plain.
std::string IndexText(std::int32_t index, std::int32_t total, bool plain);

}  // namespace kesta
