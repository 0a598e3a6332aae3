/*
 * Checks the facts TFileInfo keeps about one file and the texts it makes from them. The tests
 * either set type, rate and duration by hand or let LoadFromFile take them from a path and the
 * file on disk. The numeric file type matters beyond classification, because FrameRate depends on
 * it and the duration texts count frames at that rate. The fixture supplies a scratch folder for
 * the files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/Format.h"
#include "media/FileInfo.h"
#include "support/ScratchFolder.h"

namespace kesta {
namespace {

namespace fs = std::filesystem;

class FileInfoTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The separator is set outside any TFileInfo object, and FileStamp's expected text contains
    // 30.00 and 700.00, so it is fixed before each test.
    SetDecimalSeparator('.');
    folder_ = scratch_.Path();
  }
  ScratchFolder scratch_;
  fs::path folder_;
};

TEST_F(FileInfoTest, ClassifiesByExtensionText) {
  // None of these files is created, so the type has to come from the name alone. The extension
  // keeps its case while the type ignores it (.tif and .TIFF both give 8), and only the last dot
  // counts, as in a.b.avi.
  const struct {
    const char* name;
    const char* extension;
    std::uint32_t type;
  } cases[] = {
      {"movie", "", 0},       {"movie.WMV", ".WMV", 5}, {"song.mp3", ".mp3", 3}, {"scan.TIFF", ".TIFF", 8},
      {"scan.tif", ".tif", 8}, {"x.wm", ".wm", 8},      {"x.mp", ".mp", 3},      {"clip.mkv", ".mkv", 5},
      {"a.b.avi", ".avi", 5},  {"dvd.VOB", ".VOB", 5},  {"tv.M2TS", ".M2TS", 5},  {"web.webm", ".webm", 5},
      {"phone.3gp", ".3gp", 5}, {"old.flv", ".flv", 5}, {"x.ogv", ".ogv", 5},    {"x.og", ".og", 3},
      {"x.ts", ".ts", 5},      {"x.mov", ".mov", 5},    {"x.mkv2", ".mkv2", 0},
  };
  for (const auto& c : cases) {
    TFileInfo info;
    info.LoadFromFile(folder_ / c.name);
    EXPECT_EQ(info.Extension(), c.extension) << c.name;
    EXPECT_EQ(info.FileType(), c.type) << c.name;
    EXPECT_EQ(info.RootFileName(), c.name);
    // Appending an empty name to a path adds the trailing separator that Path() is expected to
    // carry.
    EXPECT_EQ(info.Path(), (folder_ / "").string());
    EXPECT_EQ(info.FullFileName(), (folder_ / c.name).string());
  }
}

TEST_F(FileInfoTest, PathGetsOneTrailingSeparator) {
  TFileInfo info;
  info.SetPath("/movies");
  EXPECT_EQ(info.Path(), "/movies/");
  info.SetPath("/movies/");
  EXPECT_EQ(info.Path(), "/movies/");
  info.SetPath("");
  EXPECT_EQ(info.Path(), "");
}

TEST_F(FileInfoTest, FrameRateByKind) {
  // Type 3 runs at 10 frames a second whatever is stored, type 9 uses the stored rate, and the
  // other types here, with 0.0 stored, give 30.
  const struct {
    std::uint32_t type;
    double stored;
    double rate;
  } cases[] = {{3, 1.0, 10.0}, {3, 0.0, 10.0}, {5, 0.0, 30.0}, {9, 1.0, 1.0}, {0, 0.0, 30.0}, {8, 0.0, 30.0}};
  for (const auto& c : cases) {
    TFileInfo info;
    info.SetFileType(c.type);
    info.SetFrameRate(c.stored);
    EXPECT_EQ(info.FrameRate(), c.rate) << c.type << " " << c.stored;
  }
}

TEST_F(FileInfoTest, DurationTexts) {
  // The last clock field holds the fraction of the second in thirtieths: 59.9 gives 0.9 x 30 = 27.
  // It is rounded, since .733 makes 21.99 and shows as 22. In words the fraction is dropped, zero
  // minutes are left out, and seconds are written even when 0.
  const struct {
    double seconds;
    const char* clock;
    const char* words;
  } cases[] = {
      {0, "00h00m00s00f", "0 seconds"},
      {59.9, "00h00m59s27f", "59 seconds"},
      {60, "00h01m00s00f", "1 minute 0 seconds"},
      {3725.5, "01h02m05s15f", "1 hour 2 minutes 5 seconds"},
      {7200, "02h00m00s00f", "2 hours 0 seconds"},
      {61 * 3600.0, "61h00m00s00f", "61 hours 0 seconds"},
      // A length claimed past a day keeps every hour.
      {71582787.733, "19884h06m27s22f", "19884 hours 6 minutes 27 seconds"},
  };
  for (const auto& c : cases) {
    TFileInfo info;
    info.SetFileType(5);
    info.SetDurationInSeconds(c.seconds);
    EXPECT_EQ(info.DurationAsString(), c.clock) << c.seconds;
    EXPECT_EQ(info.DurationInWords(), c.words) << c.seconds;
  }
}

TEST_F(FileInfoTest, FileStamp) {
  TFileInfo info;
  info.SetFileType(5);
  info.SetDurationInSeconds(3725.5);
  info.SetFrameCount(111765);
  // The one extra byte disappears in the rounding to 700.00, and the text shows that an MB is 1024
  // x 1024 bytes here.
  info.SetSize(700LL * 1024 * 1024 + 1);
  EXPECT_EQ(info.FileStamp(), "Duration: 01h02m05s15f   (111765 Thumbs at 30.00 fps, 700.00 MB)");
}

TEST_F(FileInfoTest, LoadFromFileClearsTheFactsOfTheFileBefore) {
  const fs::path movie = folder_ / "big.avi";
  { std::ofstream(movie) << "12345"; }
  TFileInfo info;
  info.SetDescriptor("kept");
  info.SetFileType(9);
  info.SetFrameRate(1.0);
  info.SetDurationInSeconds(12);
  info.SetFrameCount(12);
  info.SetWidth(320);
  info.SetHeight(240);
  info.SetStreams(2);
  info.SetStreamKinds("P");
  info.SetSourceChanged(true);
  info.LoadFromFile(movie);
  EXPECT_EQ(info.Size(), 5);
  EXPECT_EQ(info.FileType(), 5u);
  EXPECT_EQ(info.FrameRate(), 30.0);  // a still picture's stored rate does not carry over
  EXPECT_EQ(info.DurationInSeconds(), 0.0);
  EXPECT_EQ(info.FrameCount(), 0);
  EXPECT_EQ(info.Width(), 0);
  EXPECT_EQ(info.Height(), 0);
  EXPECT_EQ(info.Streams(), 0);
  EXPECT_EQ(info.StreamKinds(), "");
  EXPECT_FALSE(info.SourceChanged());
  EXPECT_EQ(info.Descriptor(), "kept");
  EXPECT_GT(info.LastWriteTime(), 116444736000000000LL);  // after 1970, in 100 ns since 1601

  info.LoadFromFile(folder_ / "missing.avi");
  EXPECT_EQ(info.Size(), 0);  // a file that cannot be opened leaves no size of the one before
  EXPECT_EQ(info.LastWriteTime(), 0);
}

TEST_F(FileInfoTest, SizeBeyondFourGigabytes) {
  const fs::path movie = folder_ / "huge.avi";
  { std::ofstream(movie) << ""; }
  std::error_code error;
  fs::resize_file(movie, (5LL << 30) + 7, error);  // sparse where the file system allows it
  if (error) GTEST_SKIP() << "cannot make a 5 GiB file here: " << error.message();
  TFileInfo info;
  info.LoadFromFile(movie);
  // This size needs more than 32 bits; its low 32 bits alone would read 1073741831.
  EXPECT_EQ(info.Size(), (5LL << 30) + 7);
}

}  // namespace
}  // namespace kesta
