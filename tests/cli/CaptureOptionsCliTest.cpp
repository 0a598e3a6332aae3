/*
 * Runs the command-line program on generated movies and compares its JSON report, its error text
 * and the files it writes with values worked out by hand. The main movie is made once for the
 * suite and only read afterwards. Report() puts a fixed schedule and output folder before a test's
 * own options, runs the program and hands back the report entry of that movie. Pictures are
 * matched to the schedule by reading the frame number shown in them, so a right report with wrong
 * pictures still fails.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Subprocess.h"
#include "SuiteFolderTest.h"
#include "graphics/BlankPicture.h"
#include "graphics/JpegCodec.h"
#include "support/ScratchFolder.h"
#include "tools/TestMovie.h"

namespace kesta {
namespace {
namespace fs = std::filesystem;
using testing::RunCli;

Bitmap32 JpegIn(const fs::path& file) {
  const std::string data = FileBytes(file);
  Bitmap32 picture;
  // A failed decode marks the test as failed but does not stop it; the caller still gets a
  // picture.
  EXPECT_TRUE(DecodeJPEG({reinterpret_cast<const std::uint8_t*>(data.data()), data.size()}, picture)) << file;
  return picture;
}

// Width and height from a PNG file's header.
std::pair<std::uint32_t, std::uint32_t> PngSize(const fs::path& file) {
  // The PNG signature takes 8 bytes, and the length and type of the first chunk 8 more, so the
  // width starts at byte 16 and the height at byte 20.
  const std::string data = FileBytes(file);
  const auto word = [&data](std::size_t at) {
    std::uint32_t value = 0;
    // The highest byte comes first: 00 00 01 40 gives 320. The cast keeps bytes above 127 from
    // being sign-extended into the higher bits, and at() throws if the file is too short.
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<std::uint8_t>(data.at(at + i));
    return value;
  };
  return {word(16), word(20)};
}

// A 25-per-second movie of 200 frames with a black fade (14-23), a white flash
// (48-51) and a grey card (95-139) where an every-20-positions schedule lands.
class CaptureOptionsCliTest : public testing::SuiteFolderTest<CaptureOptionsCliTest> {
protected:
  static void SetUpTestSuite() {
    MakeSuiteFolder("capture-options-cli");
    TestMovieOptions options = TestMoviePreset("avi-mpeg4");
    options.rate_numerator = 25;
    options.frame_count = 200;
    options.keyframe_interval = 12;
    // Each row is first frame, end frame (not included) and grey level, so {14, 24, 16} covers
    // frames 14 to 23.
    options.flat_stretches = {{14, 24, 16}, {48, 52, 235}, {95, 140, 90}};
    MakeTestMovie(Movie(), options);
  }

  static fs::path Movie() { return folder_ / "show.avi"; }
  fs::path IndexFolder() const { return out_ / "Index of show"; }
  // The report of one run; its standard error goes to Err.
  nlohmann::json Report(const std::vector<std::string>& options, std::string* err = nullptr) const {
    // The movie lasts 200 / 25 = 8 seconds, which is 240 positions at 30 a second, so a capture
    // every 20 positions plans 12. The movie goes last, after the test's options.
    std::vector<std::string> args = {"--json", "--quiet", "--dir", out_.string(), "--every", "20f", "--no-avoid"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(Movie().string());
    const auto result = RunCli(args);
    EXPECT_EQ(result.status, 0) << result.err;
    if (err != nullptr) *err = result.err;
    // The entry is copied out before the parsed document, a temporary, is destroyed.
    return nlohmann::json::parse(result.out)["files"][0];
  }
};

// Checks a run in which four captures move off blank frames and one cannot. The same moves must
// show in the schedule, the error text and the pictures.
TEST_F(CaptureOptionsCliTest, SkipBlankReportsTheFramesUsedAndTheCapturesThatMoved) {
  std::string err;
  const nlohmann::json file = Report({"--skip-blank", "--output", "files", "--quality", "best"}, &err);
  const auto& schedule = file["schedule"];
  // Positions 20 k at 30 a second are frames floor(20 k x 25 / 30). Frame 16 is
  // black: 13 is 3 away (24 is 8). 50 is white: 52 is 2 away. 100 is grey: 94
  // is 6 away, 101-107 are grey. 116 cannot move: 106-115 and 117-124 (less than
  // half way to 94 and 133) are grey. 133 moves to 140, 7 away (127-132 grey).
  const std::vector<std::int64_t> used = {0, 13, 33, 52, 66, 83, 94, 116, 140, 150, 166, 183};
  EXPECT_EQ(schedule["frames"].get<std::vector<std::int64_t>>(), used);
  const auto times = schedule["times"].get<std::vector<double>>();
  ASSERT_EQ(times.size(), used.size());
  // Times follow the frame used, not the one planned: capture 1 is at 13 / 25 = 0.52 seconds,
  // while its blank_time below is 16 / 25 = 0.64.
  for (std::size_t k = 0; k < used.size(); ++k) EXPECT_DOUBLE_EQ(times[k], static_cast<double>(used[k]) / 25) << k;
  // Captures are counted from 0. Capture 7 is missing here because it stayed on its grey frame, so
  // it appears in blank_kept instead.
  const nlohmann::json moved = {{{"capture", 1}, {"blank_frame", 16}, {"blank_time", 0.64}},
                                {{"capture", 3}, {"blank_frame", 50}, {"blank_time", 2.0}},
                                {{"capture", 6}, {"blank_frame", 100}, {"blank_time", 4.0}},
                                {{"capture", 8}, {"blank_frame", 133}, {"blank_time", 5.32}}};
  EXPECT_EQ(schedule["moved"], moved);
  EXPECT_EQ(schedule["blank_kept"], nlohmann::json::array({7}));
  // The whole error text is compared, so this line must appear in spite of --quiet and nothing
  // else may.
  EXPECT_EQ(err, "kesta-cli: " + Movie().string() +
                     ": moved off blank frames: frame 16 to 13, frame 50 to 52, frame 100 to 94, frame 133 to 140\n");
  for (std::size_t k = 0; k < used.size(); ++k) {
    // Numbers are padded to two digits: show00.jpg to show11.jpg.
    const Bitmap32 picture = JpegIn(IndexFolder() / ("show" + std::string(k < 10 ? "0" : "") + std::to_string(k) + ".jpg"));
    if (k == 7) {
      EXPECT_TRUE(IsBlankPicture(picture));
    } else {
      EXPECT_EQ(ReadFrameNumber(picture), used[k]) << k;
    }
  }
}

// --leave-out-blank drops the capture that stayed blank (frame 116): the lists
// name the captures kept, the counts say what was planned and left out, and
// the files are numbered without a gap.
TEST_F(CaptureOptionsCliTest, LeaveOutBlankDropsTheCaptureThatStayedBlank) {
  const nlohmann::json file = Report({"--skip-blank", "--leave-out-blank", "--output", "files", "--quality", "best"});
  const auto& schedule = file["schedule"];
  // The frames of the run above without 116, so 12 planned less 1 left out gives 11 pictures.
  const std::vector<std::int64_t> kept = {0, 13, 33, 52, 66, 83, 94, 140, 150, 166, 183};
  EXPECT_EQ(schedule["frames"].get<std::vector<std::int64_t>>(), kept);
  EXPECT_EQ(schedule["positions"].size(), kept.size());
  EXPECT_EQ(schedule["planned"], 12);
  EXPECT_EQ(schedule["pictures"], 11);
  EXPECT_EQ(schedule["stayed_blank"], 1);
  EXPECT_EQ(schedule["blank_left_out"], 1);
  EXPECT_EQ(schedule["repeats_left_out"], 0);
  const auto files = file["output"]["files"].get<std::vector<std::string>>();
  ASSERT_EQ(files.size(), kept.size());
  for (std::size_t k = 0; k < kept.size(); ++k) {
    EXPECT_EQ(fs::path(files[k]).filename(), "show" + std::string(k < 10 ? "0" : "") + std::to_string(k) + ".jpg");
    // Frame 140 is now picture 7, where it would be picture 8 if the blank one had been kept.
    EXPECT_EQ(ReadFrameNumber(JpegIn(files[k])), kept[k]) << k;
  }
}

// A clip of 0.8 seconds asked for a capture every percent plans 100 captures
// at one position: one picture is written and the report lists that capture alone.
TEST_F(CaptureOptionsCliTest, AShortClipWritesEachPictureOnce) {
  const fs::path clip = folder_ / "short.avi";
  TestMovieOptions options = TestMoviePreset("avi-mjpeg");
  options.frame_count = 24;
  MakeTestMovie(clip, options);
  // Report() is not used here because it fixes both the movie and --every, an option that may be
  // given only once.
  const auto result = RunCli({"--json", "--quiet", "--dir", out_.string(), "--every", "1%", "--no-avoid", "--output",
                              "files", clip.string()});
  ASSERT_EQ(result.status, 0) << result.err;
  const auto file = nlohmann::json::parse(result.out)["files"][0];
  const auto& schedule = file["schedule"];
  EXPECT_EQ(schedule["planned"], 100);
  EXPECT_EQ(schedule["pictures"], 1);
  EXPECT_EQ(schedule["repeats_left_out"], 99);
  EXPECT_EQ(schedule["frames"], nlohmann::json::array({0}));
  EXPECT_EQ(schedule["positions"], nlohmann::json::array({0}));
  const auto files = file["output"]["files"].get<std::vector<std::string>>();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(ReadFrameNumber(JpegIn(files[0])), 0);
}

// Without the option the blank frames 16, 50, 100 and 133 stay in the schedule. The two blank
// lists must be absent from the report, not merely empty.
TEST_F(CaptureOptionsCliTest, WithoutSkipBlankTheReportIsAsBefore) {
  std::string err;
  const nlohmann::json file = Report({"--output", "files"}, &err);
  EXPECT_EQ(err, "");
  const std::vector<std::int64_t> planned = {0, 16, 33, 50, 66, 83, 100, 116, 133, 150, 166, 183};
  EXPECT_EQ(file["schedule"]["frames"].get<std::vector<std::int64_t>>(), planned);
  EXPECT_FALSE(file["schedule"].contains("moved"));
  EXPECT_FALSE(file["schedule"].contains("blank_kept"));
}

TEST_F(CaptureOptionsCliTest, WebvttWritesSpritesTheTrackAndItsPreview) {
  const nlohmann::json file = Report({"--output", "webvtt", "--collage", "4x2", "--thumb", "50%"});
  const fs::path folder = IndexFolder();
  EXPECT_EQ(fs::path(file["output"]["result"].get<std::string>()), folder / "preview.html");
  EXPECT_EQ(FileNamesIn(folder), (std::vector<std::string>{"kesta.json", "preview.html", "show_Sprite_0.jpg",
                                                           "show_Sprite_1.jpg", "thumbnails.vtt"}));
  const std::string track = FileBytes(folder / "thumbnails.vtt");
  // The first cue lasts until the second capture, frame 16, at 16 / 25 = 0.64 seconds.
  EXPECT_TRUE(track.starts_with("WEBVTT\n\n00:00:00.000 --> 00:00:00.640\nshow_Sprite_0.jpg#xywh=0,0,160,120\n"))
      << track;
  // A 4x2 sprite holds 8 pictures, so the last of the 12 is the fourth in the top row of the
  // second sprite: x = 3 x 160 = 480, y = 0. Its cue runs from 183 / 25 = 7.32 seconds to the end
  // of the movie.
  EXPECT_TRUE(track.ends_with("\n00:00:07.320 --> 00:00:08.000\nshow_Sprite_1.jpg#xywh=480,0,160,120\n")) << track;
}

TEST_F(CaptureOptionsCliTest, HeaderMakesTheCollagePageTallerAndNothingElse) {
  // Index 0 holds the page size without the header, index 1 the size with it.
  std::pair<std::uint32_t, std::uint32_t> sizes[2];
  for (const bool header : {false, true}) {
    std::vector<std::string> options = {"--output", "files", "--collage", "3x2", "--type", "png"};
    if (header) options.push_back("--header");
    Report(options);
    sizes[header ? 1 : 0] = PngSize(IndexFolder() / "show_Collage_0.png");
    // Clears the folder so that the second size cannot be read from a page left by the first run.
    fs::remove_all(IndexFolder());
  }
  EXPECT_EQ(sizes[1].first, sizes[0].first);
  EXPECT_GT(sizes[1].second, sizes[0].second);
  EXPECT_EQ((sizes[1].second - sizes[0].second) % 16, 0u);
}

}  // namespace
}  // namespace kesta
