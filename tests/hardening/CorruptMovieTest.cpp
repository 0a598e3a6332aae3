// Damaged copies of a small movie of each container, each analysed and every
// scheduled frame grabbed in a child process: none may crash, trip a
// sanitizer, hang past its deadline (kProbeDeadline, 20 seconds with the
// sanitizers) or grow its memory by kProbeMemoryLimitMiB.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "HardeningMovies.h"
#include "media/FileSource.h"
#include "media/MovieInput.h"
#include "tools/MovieProbe.h"

namespace kesta::testing {
namespace {

constexpr int kTruncations = 32;
constexpr int kByteFlipVariants = 50;

struct Variant {
  std::string Name;
  std::vector<char> Bytes;
};

// Truncations at 32 evenly spaced lengths from empty up to just short of the
// whole file, and seeded variants with 1 to 16 bytes replaced, half of them
// within the first 4 KiB where the headers are.
std::vector<Variant> DamagedVariants(const std::vector<char>& movie, std::uint32_t seed) {
  std::vector<Variant> variants;
  for (int i = 0; i < kTruncations; ++i) {
    const std::size_t length = movie.size() * i / kTruncations;
    variants.push_back({"truncated to " + std::to_string(length) + " bytes",
                        std::vector<char>(movie.begin(), movie.begin() + static_cast<std::ptrdiff_t>(length))});
  }
  std::mt19937 random(seed);
  for (int v = 0; v < kByteFlipVariants; ++v) {
    Variant variant{"byte-flip variant " + std::to_string(v) + " of seed " + std::to_string(seed), movie};
    const std::size_t reach = v % 2 == 0 ? std::min<std::size_t>(4096, movie.size()) : movie.size();
    const int flips = 1 + static_cast<int>(random() % 16);
    for (int f = 0; f < flips; ++f) {
      variant.Bytes[random() % reach] = static_cast<char>(random() & 0xFF);
    }
    variants.push_back(std::move(variant));
  }
  return variants;
}

class CorruptMovieTest : public ::testing::TestWithParam<const char*> {};

TEST_P(CorruptMovieTest, EveryDamagedCopyEndsCleanlyInTime) {
  const std::string preset = GetParam();
  const std::filesystem::path movie = SmallMovie(preset);

  // The intact movie gives every capture, so the probe really reaches the frames.
  TFileSource intact;
  const ProbeResult whole = ProbeMovie(intact, movie);
  ASSERT_TRUE(whole.Opened);
  ASSERT_GT(whole.Scheduled, 1);
  if (intact.FileInfo().StreamKinds().find('V') != std::string::npos) {
    ASSERT_EQ(whole.Grabbed, whole.Scheduled);
  }

  const std::filesystem::path damaged = HardeningFolder() / ("damaged-" + movie.filename().string());
  const std::vector<Variant> variants = DamagedVariants(ReadBytes(movie), static_cast<std::uint32_t>(
                                                                              std::hash<std::string>()(preset)));
  for (const Variant& variant : variants) {
    WriteBytes(damaged, variant.Bytes);
    const ChildOutcome outcome = ProbeInChild(damaged).Outcome;
    EXPECT_TRUE(outcome.Clean()) << preset << ", " << variant.Name << ": " << outcome.Describe();
    EXPECT_LT(outcome.MemoryGrowthKiB, kProbeMemoryLimitMiB * 1024) << preset << ", " << variant.Name;
  }
  std::printf("%s: %zu damaged copies probed\n", preset.c_str(), variants.size());
}

INSTANTIATE_TEST_SUITE_P(Containers, CorruptMovieTest,
                         ::testing::Values("avi-mpeg4", "mpg", "mp4", "wmv", "mov", "dv"),
                         [](const auto& info) { return std::string(info.param) == "avi-mpeg4" ? std::string("avi")
                                                                                              : std::string(info.param); });

}  // namespace
}  // namespace kesta::testing
