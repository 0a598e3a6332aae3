/*
 * Runs TFileSource with its default detector on real files that are empty, locked, cut short or
 * blanked, and on whole ones for comparison. The tests take movies from the shared MovieFolder,
 * write damaged copies next to them, then analyse with SetFileName, grab pictures with
 * GetFrameBitmap and build the graph with SetOpen. Analysis and grabbing report trouble through
 * empty facts and a false result, while building the graph throws Error. Since the folder is
 * shared, each test uses file names of its own.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <vector>

#include "support/MovieFolder.h"
#include "core/Error.h"
#include "media/FileSource.h"

namespace kesta {
namespace {

namespace fs = std::filesystem;
using testing::MovieFolder;

std::vector<char> ReadAll(const fs::path& file) {
  // Binary mode and istreambuf_iterator keep each byte as it is, with no whitespace skipped and no
  // line ends changed.
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& file, const std::vector<char>& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are on file before a
  // test opens it. An existing file is replaced.
  std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Whatever an unreadable file is, the analysis keeps the extension's facts and
// shows nothing, and building the graph raises FFmpeg's text with its code.
TEST(FileSourceDamagedTest, UnreadableFilesShowNothing) {
  const fs::path folder = MovieFolder::Shared().Path();
  WriteAll(folder / "empty.avi", {});
  { std::ofstream(folder / "notes.avi") << "These are not the frames you are looking for.\n"; }
  fs::create_directories(folder / "folder.mpg");
  const struct {
    const char* name;
    const char* message;  // empty: no graph is built
  } cases[] = {
      {"empty.avi", "Invalid data found when processing input ($BEBBB1B7)."},
      {"notes.avi", "Invalid data found when processing input ($BEBBB1B7)."},
      {"folder.mpg", "Is a directory ($FFFFFFEB)."},
      {"missing.wmv", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TFileSource source;
    source.SetFileName(folder / c.name);
    EXPECT_EQ(source.FileInfo().FileType(), 5u);
    EXPECT_EQ(source.MediaInfo(), "");
    EXPECT_EQ(source.Facts().LengthText, "");
    EXPECT_EQ(source.FrameWidth(), 0);
    Bitmap32 picture;
    EXPECT_FALSE(source.GetFrameBitmap(picture, 0));
    // A file that does not exist builds no graph and raises nothing, unlike one that exists but
    // cannot be read.
    if (*c.message == '\0') {
      EXPECT_NO_THROW(source.SetOpen(true));
    } else {
      try {
        source.SetOpen(true);
        // Reached only when SetOpen did not throw. The try block is used instead of EXPECT_THROW
        // because the message has to be compared too.
        ADD_FAILURE() << "the graph was built";
      } catch (const Error& error) {
        EXPECT_STREQ(error.what(), c.message);
      }
    }
    // The source counts as open in both cases, even after SetOpen has thrown.
    EXPECT_TRUE(source.Open());
  }
}

TEST(FileSourceDamagedTest, FileWithoutReadPermission) {
  // Permission bits do not stop root from reading, so the locked file would open and the test
  // would prove nothing.
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const fs::path file = MovieFolder::Shared().Path() / "locked.avi";
  fs::copy_file(MovieFolder::Shared().Movie("avi-mpeg4"), file, fs::copy_options::overwrite_existing);
  fs::permissions(file, fs::perms::none);
  TFileSource source;
  source.SetFileName(file);
  EXPECT_EQ(source.MediaInfo(), "");
  EXPECT_EQ(source.FileInfo().Size(), 0);
  EXPECT_THROW(source.SetOpen(true), Error);
}

// Movies cut short: whatever is analysed, every picture delivered is a whole
// frame of the movie, and frames past the cut give the last one left or none.
TEST(FileSourceDamagedTest, TruncatedMovies) {
  for (const char* preset : {"avi-mpeg4", "mpg", "mp4", "wmv"}) {
    const std::vector<char> whole = ReadAll(MovieFolder::Shared().Movie(preset));
    const TestMovieOptions movie = TestMoviePreset(preset);
    for (const int percent : {1, 30, 60, 95}) {
      SCOPED_TRACE(std::string(preset) + " cut at " + std::to_string(percent) + "%");
      const fs::path file = MovieFolder::Shared().Path() / ("cut." + movie.extension);
      // Multiplying before dividing keeps the integer result exact to the byte; percent / 100 on
      // its own would be 0.
      WriteAll(file, std::vector<char>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() * percent / 100)));
      TFileSource source;
      source.SetFileName(file);
      // When the cut leaves no readable video size, the graph must fail as well, and there are no
      // frames to check.
      if (source.FrameWidth() <= 0) {
        EXPECT_THROW(source.SetOpen(true), Error);
        continue;
      }
      std::int64_t last = -1;
      // The order matters: after frame 89, which may lie past the cut, frames 30 and 0 force the
      // source to go back.
      for (const std::int64_t frame : {0LL, 30LL, 60LL, 89LL, 30LL, 0LL}) {
        Bitmap32 picture;
        if (!source.GetFrameBitmap(picture, frame)) continue;
        const std::int64_t number = ReadFrameNumber(picture);
        EXPECT_GE(number, 0) << "a broken picture at frame " << frame;
        // Without a known length the movie counts as one picture, one frame a second.
        EXPECT_LE(number, static_cast<std::int64_t>(source.FrameToSeconds(frame) * movie.rate_numerator + 0.5));
        if (frame == 89) last = number;
      }
      // With 60 percent or more of the file left, frame 89 must still give a picture, and one
      // later than the first; last would stay -1 if none came.
      if (percent >= 60) {
        EXPECT_GT(last, 0);
      }
    }
  }
}

// A movie whose headers are whole but whose frames are gone has no picture to give.
TEST(FileSourceDamagedTest, UndecodableFramesGiveNoPicture) {
  std::vector<char> bytes = ReadAll(MovieFolder::Shared().Movie("avi-mpeg4"));
  const std::string movi = "movi";
  const auto data = std::search(bytes.begin(), bytes.end(), movi.begin(), movi.end());
  ASSERT_NE(data, bytes.end());
  // The headers stand before the movi tag and stay whole. The tag itself is kept by the + 4, and
  // all bytes after it become zero, up to the end of the file.
  std::fill(data + 4, bytes.end(), '\0');
  const fs::path file = MovieFolder::Shared().Path() / "blank.avi";
  WriteAll(file, bytes);
  TFileSource source;
  source.SetFileName(file);
  // The size comes from the intact headers, so the grabs below fail on the frame data and not on a
  // missing size.
  ASSERT_EQ(source.FrameWidth(), 320);
  Bitmap32 picture(4, 4, 0xFF0000FFu);
  EXPECT_FALSE(source.GetFrameBitmap(picture, 0));
  EXPECT_FALSE(source.GetFrameBitmap(picture, 45));
  EXPECT_EQ(picture, Bitmap32(4, 4, 0xFF0000FFu));
}

TEST(FileSourceDamagedTest, GraphOfAPlayableMovie) {
  TFileSource source;
  // Without a graph there is nothing to play, both before the first SetOpen(true) and after
  // SetOpen(false).
  EXPECT_FALSE(source.Play());
  source.SetFileName(MovieFolder::Shared().Movie("avi-mpeg4"));
  source.SetOpen(true);
  EXPECT_TRUE(source.Open());
  EXPECT_EQ(source.LastDSError(), 0u);
  EXPECT_TRUE(source.CanSeekFrame());
  EXPECT_TRUE(source.CanSeek());
  EXPECT_TRUE(source.Play());
  EXPECT_TRUE(source.Pause());
  EXPECT_TRUE(source.Stop());
  source.SetOpen(false);
  EXPECT_FALSE(source.Open());
  EXPECT_FALSE(source.Play());

  // The same source is used again for a sound file, where seeking goes by time instead of by
  // frame.
  source.SetFileName(MovieFolder::Shared().Movie("wav"));
  source.SetOpen(true);
  EXPECT_TRUE(source.AudioOnly());
  EXPECT_TRUE(source.CanSeekTime());
  EXPECT_FALSE(source.CanSeekFrame());
}

}  // namespace
}  // namespace kesta
