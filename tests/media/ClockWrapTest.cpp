#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/CommandOutput.h"
#include "support/MovieFolder.h"
#include "media/FileSource.h"

namespace kesta {
namespace {

namespace fs = std::filesystem;
using testing::MovieFolder;

// An MPEG clock counts 90000 ticks a second in 33 bits, so it wraps to 0 after 95443.7 s.
constexpr std::int64_t kClockTicks = 90000;
constexpr std::int64_t kClockWrap = std::int64_t{1} << 33;

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

std::string Output(const std::string& command) { return testing::CommandOutput(command); }

// Twelve seconds of a preset's numbered 160 x 120 frames at 25 a second, moved by
// ffmpeg into a container of MPEG's 33-bit clock (muxer) that wraps about two
// seconds in, as a broadcast recording's may.
fs::path WrappingMovie(const std::string& preset, const std::string& muxer, const std::string& extension) {
  TestMovieOptions options = TestMoviePreset(preset);
  options.width = 160;
  options.height = 120;
  options.rate_numerator = 25;
  options.frame_count = 300;
  options.keyframe_interval = 25;
  const fs::path plain = MovieFolder::Shared().Movie("wrap_" + preset, options);
  const fs::path wrapped = MovieFolder::Shared().Path() / ("clock wraps in " + preset + "." + extension);
  if (!fs::exists(wrapped)) {
    Output("ffmpeg -nostdin -v error -y -i " + Quoted(plain) + " -c copy -output_ts_offset 95440 -f " + muxer + " " +
           Quoted(wrapped));
  }
  return wrapped;
}

// Each frame's start in seconds from the first frame, in display order, from
// ffprobe's time stamps (its best guess for the frames a program stream gives
// none): counted modulo the clock's wrap, whether ffprobe gives them raw or
// already unwrapped.
std::vector<double> FrameStartsByFfprobe(const fs::path& movie) {
  std::istringstream lines(
      Output("ffprobe -v error -select_streams v:0 -show_entries frame=best_effort_timestamp -of default=nw=1:nk=1 " +
             Quoted(movie)));
  std::vector<double> starts;
  std::int64_t first = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    const std::int64_t pts = std::stoll(line);
    if (starts.empty()) first = pts;
    const std::int64_t ticks = ((pts - first) % kClockWrap + kClockWrap) % kClockWrap;
    starts.push_back(static_cast<double>(ticks) / kClockTicks);
  }
  return starts;
}

// The frame on screen at a time: the last one that started at or before it.
std::size_t FrameAt(const std::vector<double>& starts, double seconds) {
  std::size_t frame = 0;
  while (frame + 1 < starts.size() && starts[frame + 1] <= seconds + 1e-9) ++frame;
  return frame;
}

// Every capture, forwards across the wrap and then jumping back over it,
// shows the frame on screen at its time and reports that frame and its start;
// none calls the movie damaged. H.264 in a transport stream and MPEG-2 in a
// program stream, both with B-frames.
TEST(ClockWrapTest, CapturesAcrossTheWrapAreTheFramesOnScreen) {
  std::vector<double> times;
  for (double t = 0.0; t < 12.0; t += 0.36) times.push_back(t);
  for (const double t : {11.98, 0.36, 9.0, 2.3, 2.2, 2.5, 0.0, 5.0}) times.push_back(t);
  const struct {
    const char* preset;
    const char* muxer;
    const char* extension;
  } movies[] = {{"ts", "mpegts", "ts"}, {"mpg", "vob", "mpg"}};
  for (const auto& m : movies) {
    const fs::path movie = WrappingMovie(m.preset, m.muxer, m.extension);
    SCOPED_TRACE(movie);
    const std::vector<double> starts = FrameStartsByFfprobe(movie);
    ASSERT_EQ(starts.size(), 300u) << "ffmpeg or ffprobe failed";
    TFileSource source;
    source.SetFileName(movie);
    ASSERT_GT(source.FrameWidth(), 0);
    for (const double t : times) {
      SCOPED_TRACE(t);
      const std::size_t expected = FrameAt(starts, t);
      Bitmap32 picture;
      ASSERT_TRUE(source.GrabBitmapAt(source.FrameWidth(), source.FrameHeight(), picture, t));
      EXPECT_EQ(ReadFrameNumber(picture), static_cast<std::int64_t>(expected));
      const std::optional<ShownFrame> shown = source.LastShownFrame();
      ASSERT_TRUE(shown.has_value());
      EXPECT_EQ(shown->index, static_cast<std::int64_t>(expected));
      EXPECT_NEAR(shown->start, starts[expected], 1e-6);
      EXPECT_FALSE(shown->past_readable_end);
    }
  }
}

}  // namespace
}  // namespace kesta
