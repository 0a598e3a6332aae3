#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "FrameInJpeg.h"
#include "Subprocess.h"
#include "support/CommandOutput.h"
#include "support/ScratchFolder.h"
#include "support/TrapMovies.h"
#include "tools/TestMovie.h"

namespace kesta {
namespace {
namespace fs = std::filesystem;
using testing::FrameAt;
using testing::FrameImages;
using testing::FrameNumberIn;
using testing::PlayedStarts;
using testing::ProbedTimes;
using testing::RunCli;
using testing::TrapMovie;
using testing::TrapMovies;

// Indexed every 5 percent, each movie with a trap of real recordings exits 0
// without a warning, its length is that of its pictures, and each capture's
// reported frame, time and picture are those of the frame a player shows at
// the capture's position (30 a second).
TEST(TimelineTrapsCliTest, EveryCaptureIsRightAndNoneIsWarnedAbout) {
  const fs::path out = FreshFolder("timeline-traps-cli");
  for (const TrapMovie& trap : TrapMovies()) {
    SCOPED_TRACE(trap.name);
    const fs::path movie = trap.make();
    const std::vector<double> raw = ProbedTimes(movie);
    ASSERT_GE(raw.size(), 2u) << "ffprobe failed";
    const std::vector<double> starts = PlayedStarts(raw);
    const auto result = RunCli({"--json", "--quiet", "--every", "5", "--dir", out.string(), movie.string()});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto file = nlohmann::json::parse(result.out)["files"][0];
    EXPECT_TRUE(file["warning"].is_null()) << file["warning"];
    const double spacing = starts.back() - starts[starts.size() - 2];
    EXPECT_NEAR(file["facts"]["DurationInSeconds"].get<double>(), starts.back() + spacing, spacing * 1.01);
    EXPECT_EQ(file["facts"]["MovieFrameCount"], starts.size());
    if (starts.size() == 2) {  // the WMV of 2 pictures a second apart, in a millisecond clock
      EXPECT_DOUBLE_EQ(file["facts"]["MovieFrameRate"].get<double>(), 1.0);
      EXPECT_EQ(file["facts"]["FrameRateText"], "1.00");
    }

    const auto positions = file["schedule"]["positions"].get<std::vector<std::int64_t>>();
    const auto frames = file["schedule"]["frames"].get<std::vector<std::int64_t>>();
    const auto times = file["schedule"]["times"].get<std::vector<double>>();
    ASSERT_EQ(frames.size(), positions.size());
    ASSERT_EQ(times.size(), positions.size());
    const std::vector<fs::path> images = FrameImages(out / ("Index of " + movie.stem().string()));
    ASSERT_EQ(images.size(), positions.size());
    const std::int64_t first_number = FrameNumberIn(images.front()) - frames.front();
    for (std::size_t k = 0; k < positions.size(); ++k) {
      SCOPED_TRACE(positions[k]);
      const std::size_t expected = FrameAt(starts, static_cast<double>(positions[k]) / 30);
      EXPECT_EQ(frames[k], static_cast<std::int64_t>(expected));
      EXPECT_NEAR(times[k], starts[expected], 1e-3);
      const std::int64_t number = trap.number ? trap.number(expected) : (first_number + static_cast<std::int64_t>(expected)) % 150;
      EXPECT_EQ(FrameNumberIn(images[k]), number);
    }
  }
}

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A copy of a 6-second movie whose container claims far more: `patch` rewrites its bytes.
fs::path Claiming(const fs::path& folder, const std::string& preset, const std::string& name,
                  const std::function<bool(std::string&)>& patch) {
  TestMovieOptions options = TestMoviePreset(preset);
  options.width = 160;
  options.height = 120;
  options.rate_numerator = 25;
  options.frame_count = 150;
  options.audio_codec.clear();
  const fs::path plain = folder / ("plain." + options.extension);
  MakeTestMovie(plain, options);
  std::string bytes = Bytes(plain);
  if (!patch(bytes)) return {};
  const fs::path out = folder / (name + "." + options.extension);
  WriteBytes(out, bytes);
  return out;
}

void PutLittle32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// An AVI whose main header and video stream header claim 10^9 frames.
bool ClaimBillionFrames(std::string& bytes) {
  const std::size_t main_header = bytes.find("avih");
  const std::size_t stream_header = bytes.find("strh");
  if (main_header == std::string::npos || stream_header == std::string::npos) return false;
  PutLittle32(bytes, main_header + 8 + 16, 1000000000);    // dwTotalFrames
  PutLittle32(bytes, stream_header + 8 + 32, 1000000000);  // dwLength
  return true;
}

// A Matroska whose segment claims to last 10^6 hours (its Duration, an 8-byte float of milliseconds).
bool ClaimMillionHours(std::string& bytes) {
  const std::size_t at = bytes.find("\x44\x89\x88");
  if (at == std::string::npos) return false;
  const auto bits = std::bit_cast<std::uint64_t>(3.6e12);
  for (int i = 0; i < 8; ++i) bytes[at + 3 + static_cast<std::size_t>(i)] = static_cast<char>(bits >> (56 - 8 * i));
  return true;
}

// A claim of 10^9 frames or 10^6 hours over 6 seconds of pictures gives the
// schedule of those 6 seconds: 5 percent steps of 9 positions, all within the
// pictures, each capture the frame on screen.
TEST(TimelineTrapsCliTest, ClaimsOfABillionFramesOrAMillionHoursGiveTheScheduleOfThePictures) {
  const fs::path folder = FreshFolder("claims-cli");
  const struct {
    const char* preset;
    const char* name;
    bool (*patch)(std::string&);
  } claims[] = {{"avi-mpeg4", "billion frames", ClaimBillionFrames}, {"mkv-hevc", "million hours", ClaimMillionHours}};
  for (const auto& claim : claims) {
    SCOPED_TRACE(claim.name);
    const fs::path movie = Claiming(folder, claim.preset, claim.name, claim.patch);
    ASSERT_FALSE(movie.empty());
    const double stated = std::stod(testing::CommandOutput(
        "ffprobe -v error -show_entries format=duration -of csv=p=0 '" + movie.string() + "'"));
    ASSERT_GT(stated, 1e6) << "the claim did not take";
    const auto result = RunCli({"--json", "--quiet", "--no-avoid", "--every", "5", "--dir", folder.string(), movie.string()});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto file = nlohmann::json::parse(result.out)["files"][0];
    EXPECT_TRUE(file["warning"].is_null()) << file["warning"];
    EXPECT_NEAR(file["facts"]["DurationInSeconds"].get<double>(), 6.0, 0.04);
    EXPECT_EQ(file["facts"]["MovieFrameCount"], 150);
    EXPECT_EQ(file["schedule"]["FrameTotal"], 20);
    EXPECT_EQ(file["schedule"]["CaptureStep"], 9);
    const auto frames = file["schedule"]["frames"].get<std::vector<std::int64_t>>();
    const std::vector<fs::path> images = FrameImages(folder / ("Index of " + movie.stem().string()));
    ASSERT_EQ(images.size(), 20u);
    for (std::size_t k = 0; k < images.size(); ++k) {
      const std::int64_t expected = static_cast<std::int64_t>(k) * 9 * 25 / 30;  // position 9k at 30 a second
      EXPECT_EQ(frames[k], expected);
      EXPECT_EQ(FrameNumberIn(images[k]), expected);
    }
  }
}

}  // namespace
}  // namespace kesta
