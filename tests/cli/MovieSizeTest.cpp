/*
 * Runs kesta-cli once per table row on a generated movie and measures the decoded JPEG files, so
 * the size is proved by the pictures and not only by the report. The facts in the JSON answer are
 * compared with what the preset stores and shows, the pictures with the width and height of the
 * row. All rows work in one scratch folder that is removed at the end.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "Subprocess.h"
#include "graphics/JpegCodec.h"
#include "tools/TestMovie.h"

namespace kesta {
namespace {
namespace fs = std::filesystem;
using testing::RunCli;

// Frames have the size a player shows unless a size is given: a 16:9 DVD
// stored as 720 x 576 at 1024 x 576, a phone movie stored on its side upright.
// "--size WxH" (or FrameWidth and FrameHeight through --set) gives that size instead.
TEST(MovieSizeTest, FramesHaveTheShownSizeUnlessASizeIsGiven) {
  // The process id keeps test processes that run at the same time out of each other's folder.
  const fs::path folder = fs::temp_directory_path() / ("kesta-cli-size-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const struct {
    const char* name;
    const char* preset;
    std::vector<std::string> size_options;
    std::int32_t width, height;
  } cases[] = {
      {"dvd-default", "dvd-wide", {}, 1024, 576},
      {"dvd-movie", "dvd-wide", {"--size", "movie"}, 1024, 576},
      {"dvd-fixed", "dvd-wide", {"--size", "320x240"}, 320, 240},
      {"dvd-set", "dvd-wide", {"--set", "FrameWidth=200", "--set", "FrameHeight=100"}, 200, 100},
      {"phone-default", "phone", {}, 120, 160},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TestMovieOptions options = TestMoviePreset(c.preset);
    const fs::path movie = folder / (std::string(c.preset) + "." + options.extension);
    // Four rows use dvd-wide: the first of them makes the movie and the others reuse it.
    if (!fs::exists(movie)) MakeTestMovie(movie, options);
    // An output folder for each row, so the recursive search below finds the pictures of this run
    // alone.
    const fs::path out = folder / (std::string("out-") + c.name);
    fs::create_directories(out);
    std::vector<std::string> args = {"--json", "--quiet", "--output", "files", "--every", "20", "--dir", out.string()};
    args.insert(args.end(), c.size_options.begin(), c.size_options.end());
    args.push_back(movie.string());
    const auto result = RunCli(args);
    ASSERT_EQ(result.status, 0) << result.err;
    // The facts keep the stored size and add the shown one.
    const auto facts = nlohmann::json::parse(result.out)["files"][0]["facts"];
    // These follow from the preset, not from the size options: the dvd-fixed row writes pictures
    // of 320 x 240 and still reports 1024 x 576 as shown.
    EXPECT_EQ(facts["DisplayWidth"], c.preset == std::string("phone") ? 120 : 1024);
    EXPECT_EQ(facts["DisplayHeight"], c.preset == std::string("phone") ? 160 : 576);
    EXPECT_EQ(facts["Width"], c.preset == std::string("phone") ? 160 : 720);

    std::vector<fs::path> pictures;
    for (const auto& entry : fs::recursive_directory_iterator(out)) {
      if (entry.path().extension() == ".jpg") pictures.push_back(entry.path());
    }
    // Without this a run that wrote no pictures would pass, as the loop below would check nothing.
    ASSERT_GE(pictures.size(), 4u);
    for (const fs::path& file : pictures) {
      std::ifstream in(file, std::ios::binary);
      std::ostringstream data;
      data << in.rdbuf();
      const std::string bytes = data.str();
      Bitmap32 picture;
      ASSERT_TRUE(DecodeJPEG({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, picture));
      EXPECT_EQ(picture.Width(), c.width) << file;
      EXPECT_EQ(picture.Height(), c.height) << file;
      EXPECT_GE(ReadFrameNumber(picture), 0) << file;
    }
  }
  // A failed ASSERT returns before this line, so the folder then stays on disk.
  fs::remove_all(folder);
}

}  // namespace
}  // namespace kesta
