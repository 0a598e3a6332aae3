// Hostile movies cost kesta-cli little: a picture size the file cannot hold
// is refused before decoding, and a movie past its time or memory is ended
// with a clear error while the batch goes on with the next movie.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Subprocess.h"
#include "SuiteFolderTest.h"
#include "tools/TestMovie.h"

namespace kesta {
namespace {
namespace fs = std::filesystem;
using testing::RunCli;
using testing::RunResult;

// Thirteen MPEG-2 frames of 64 x 48 in a transport stream.
TestMovieOptions SmallTransportStream() {
  TestMovieOptions options;
  options.format = "mpegts";
  options.extension = "ts";
  options.video_codec = "mpeg2video";
  options.audio_codec.clear();
  options.width = 64;
  options.height = 48;
  options.rate_numerator = 25;
  options.frame_count = 13;
  options.keyframe_interval = 12;
  return options;
}

// Calls Patch with the position of every start code with this last byte.
template <typename Patch>
int PatchStartCodes(std::vector<char>& bytes, char code, Patch patch) {
  const std::string start_code = std::string("\x00\x00\x01", 3) + code;
  int patched = 0;
  for (auto at = std::search(bytes.begin(), bytes.end(), start_code.begin(), start_code.end()); bytes.end() - at >= 8;
       at = std::search(at + 1, bytes.end(), start_code.begin(), start_code.end())) {
    patched += patch(reinterpret_cast<unsigned char*>(&*at)) ? 1 : 0;
  }
  return patched;
}

// The same stream with square pixels whose sequence extensions set the top
// bits of its size: 64 x 48 becomes 4160 x 12336 (0x1040 x 0x3030).
void ClaimHugePictures(const fs::path& from, const fs::path& to) {
  std::ifstream in(from, std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const int headers = PatchStartCodes(bytes, '\xB3', [](unsigned char* header) {
    header[7] = static_cast<unsigned char>((header[7] & 0x0F) | 0x10);  // aspect ratio code 1: square pixels
    return true;
  });
  const int extensions = PatchStartCodes(bytes, '\xB5', [](unsigned char* extension) {
    if ((extension[4] >> 4) != 1) return false;  // not a sequence extension
    extension[6] |= 0xE0;                         // width 01 and height 11 in the top bits
    return true;
  });
  ASSERT_GT(headers, 0) << from;
  ASSERT_GT(extensions, 0) << from;
  std::ofstream(to, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class MovieLimitsCliTest : public testing::SuiteFolderTest<MovieLimitsCliTest> {
protected:
  static void SetUpTestSuite() {
    MakeSuiteFolder("kesta-cli-movie-limits");
    MakeTestMovie(Normal(), SmallTransportStream());
    ClaimHugePictures(Normal(), Claiming());
  }

  static fs::path Normal() { return folder_ / "normal.ts"; }
  static fs::path Claiming() { return folder_ / "claims 4160x12336.ts"; }

  RunResult Index(const std::vector<fs::path>& movies, const std::vector<std::string>& options = {}) const {
    std::vector<std::string> args = {"--quiet", "--dir", out_.string(), "--every", "10%"};
    args.insert(args.end(), options.begin(), options.end());
    for (const fs::path& movie : movies) args.push_back(movie.string());
    return RunCli(args);
  }
};

TEST_F(MovieLimitsCliTest, PicturesTheFileCannotHoldAreRefusedAtTheCostOfANormalMovie) {
  const RunResult batch = Index({Claiming(), Normal()});
  EXPECT_EQ(batch.status, 1) << batch.err;
  const std::string refusal = Claiming().string() + ": The movie claims pictures of 4160x12336 pixels, more than a file of " +
                              std::to_string(fs::file_size(Claiming())) + " bytes can hold";
  EXPECT_NE(batch.err.find(refusal), std::string::npos) << batch.err;
  EXPECT_NE(batch.out.find(Normal().string() + ": "), std::string::npos) << batch.out;
  EXPECT_FALSE(fs::exists(out_ / "Index of claims 4160x12336"));

  // Alone, the refused movie costs no more than indexing the normal one.
  const RunResult normal = Index({Normal()}, {"--size", "movie"});
  const RunResult claiming = Index({Claiming()}, {"--size", "movie"});
  ASSERT_EQ(normal.status, 0) << normal.err;
  EXPECT_LT(claiming.seconds, 2 * normal.seconds);
  EXPECT_LT(claiming.peak_memory_kib, normal.peak_memory_kib * 5 / 4);
}

// A movie followed by gigabytes of nothing: every capture far into it reads
// until its operation's budget runs out, unless the movie's deadline comes first.
TEST_F(MovieLimitsCliTest, AMoviePastItsDeadlineEndsAndTheBatchGoesOn) {
  const fs::path endless = out_ / "endless.ts";
  fs::copy_file(Normal(), endless);
  std::error_code error;
  fs::resize_file(endless, 8LL << 30, error);
  if (error) GTEST_SKIP() << "no sparse 8 GiB file here: " << error.message();
  const RunResult batch = Index({endless, Normal()}, {"--movie-timeout", "2"});
  fs::remove(endless);
  EXPECT_EQ(batch.status, 1) << batch.err;
  EXPECT_NE(batch.err.find(endless.string() + ": The movie took longer than 2 seconds"), std::string::npos)
      << batch.err;
  EXPECT_NE(batch.out.find(Normal().string() + ": "), std::string::npos) << batch.out;
}

TEST_F(MovieLimitsCliTest, AMovieOverItsMemoryCeilingEndsAndTheBatchGoesOn) {
  TestMovieOptions big = SmallTransportStream();
  big.width = 3840;
  big.height = 2160;
  // Distinct pictures enough to pass the ceiling: a picture is captured once however many captures name it.
  big.frame_count = 16;
  const fs::path movie = out_ / "big.ts";
  MakeTestMovie(movie, big);
  const RunResult batch = Index({movie, Normal()}, {"--movie-memory", "40", "--size", "movie"});
  EXPECT_EQ(batch.status, 1) << batch.err;
  EXPECT_NE(batch.err.find(movie.string() + ": The movie needed more than 40 MiB of memory"), std::string::npos)
      << batch.err;
  EXPECT_NE(batch.out.find(Normal().string() + ": "), std::string::npos) << batch.out;
}

}  // namespace
}  // namespace kesta
