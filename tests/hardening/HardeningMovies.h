#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "tools/MovieProbe.h"
#include "tools/TestMovie.h"

namespace kesta::testing {

// A small movie of a preset's container and codecs: a few frames at a tiny size
// (DV keeps the only size its standard has), built once per test program in a
// temporary folder removed at its end.
std::filesystem::path SmallMovie(const std::string& preset);

// The folder SmallMovie writes to; tests put their own files beside the movies.
const std::filesystem::path& HardeningFolder();

// ProbeMovie on a file in a child process with a deadline and a memory limit.
struct ChildProbe {
  ChildOutcome Outcome;
  ProbeResult Result;  // as the child reported it; all zero when it did not finish
  std::int32_t FrameWidth = 0;
  std::int32_t FrameHeight = 0;
  double Seconds = 0;  // wall time of the child
};
inline constexpr std::chrono::seconds kProbeDeadline{20};
inline constexpr std::int64_t kProbeMemoryLimitMiB = 512;
ChildProbe ProbeInChild(const std::filesystem::path& file);

std::vector<char> ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, const std::vector<char>& bytes);

}  // namespace kesta::testing
