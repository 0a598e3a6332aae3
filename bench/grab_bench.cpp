// Frame grabbing beside the ffmpeg command line, in one run on this machine.
//
//   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKESTA_BUILD_TESTS=OFF &&
//   cmake --build build-bench -j2 --target grab_bench && build-bench/bench/grab_bench [cache folder [file part]]
//
// A file part (e.g. "hevc") runs only the movies whose file name holds it.
// For each movie, the 50 captures of an every-2-percent schedule are grabbed
// through TFileSource (analysis included), then made by ffmpeg once with one
// process per capture (-ss T -i movie -frames:v 1) and once in a single
// process whose select filter picks the same source frames. Every Kesta
// picture is checked against the frame it must show. Peak memory of 500
// captures is set beside that of 50, each measured in a child process.
// Movies are made once into the cache folder (default: $TMPDIR/kesta-bench):
// a 6-minute 1920x1080 H.264 MP4 with a keyframe every 10 s, 2-minute
// 1280x720 MPEG-4 AVI and MPEG-2 program stream movies with short keyframe
// intervals, and 2-minute 1920x1080 HEVC Matroska and VP9 WebM movies with a
// keyframe every 10 s.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/CaptureSchedule.h"
#include "core/Platform.h"
#include "media/FileSource.h"
#include "tools/TestMovie.h"

extern char** environ;

namespace kesta {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct BenchMovie {
  const char* label;
  const char* file;
  TestMovieOptions options;
};

// A silent movie of a preset's codec and container at the given size, rate, length and keyframe interval.
TestMovieOptions SilentMovie(const char* preset, std::int32_t height, double seconds, std::int32_t keyframe_interval) {
  TestMovieOptions movie = TestMoviePreset(preset);
  movie.audio_codec.clear();
  movie.width = height * 16 / 9;
  movie.height = height;
  movie.rate_numerator = 25;
  movie.duration = seconds;
  movie.keyframe_interval = keyframe_interval;
  return movie;
}

std::vector<BenchMovie> Movies() {
  TestMovieOptions h264 = SilentMovie("mp4", 1080, 360.0, 250);
  h264.x264_preset = "veryfast";
  TestMovieOptions mpeg4 = SilentMovie("avi-mpeg4", 720, 120.0, 12);
  mpeg4.b_frames = true;
  return {{"1080p H.264 MP4, keyframe every 10 s", "bench-1080p-h264.mp4", h264},
          {"720p MPEG-4 AVI, keyframe every 12 frames", "bench-720p-mpeg4.avi", mpeg4},
          {"720p MPEG-2 PS, keyframe every 15 frames", "bench-720p-mpeg2.mpg", SilentMovie("mpg", 720, 120.0, 15)},
          {"1080p HEVC MKV, keyframe every 10 s", "bench-1080p-hevc.mkv", SilentMovie("mkv-hevc", 1080, 120.0, 250)},
          {"1080p VP9 WebM, keyframe every 10 s", "bench-1080p-vp9.webm", SilentMovie("webm-vp9", 1080, 120.0, 250)}};
}

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// Runs a program without a shell and waits for it; false when it fails.
bool Run(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<std::int64_t> SchedulePositions(const TFileInfo& info, std::int32_t unit, std::int32_t count) {
  CaptureSchedule schedule;
  schedule.Unit = unit;
  schedule.Count = count;
  schedule.FrameCount = info.FrameCount();
  schedule.Duration = info.DurationInSeconds();
  std::vector<std::int64_t> positions;
  for (std::int32_t k = 0; k < schedule.FrameTotal(); ++k) positions.push_back(schedule.Position(k));
  return positions;
}

std::int64_t SourceFrame(double seconds, const TestMovieOptions& movie) {
  const double rate = static_cast<double>(movie.rate_numerator) / movie.rate_denominator;
  return std::min(static_cast<std::int64_t>(std::floor(seconds * rate + 1e-6)), movie.Frames() - 1);
}

struct KestaRun {
  double seconds = 0;
  std::size_t captures = 0;
  std::size_t wrong = 0;
};

KestaRun GrabWithKesta(const fs::path& file, const TestMovieOptions& movie) {
  KestaRun run;
  const Clock::time_point start = Clock::now();
  TFileSource source;
  source.SetFileName(file);
  Bitmap32 picture;
  for (const std::int64_t position : SchedulePositions(source.FileInfo(), kUnitPercent, 2)) {
    const bool grabbed = source.GetFrameBitmap(picture, position);
    if (!grabbed || ReadFrameNumber(picture) != SourceFrame(source.FrameToSeconds(position), movie)) ++run.wrong;
    ++run.captures;
  }
  run.seconds = Seconds(Clock::now() - start);
  return run;
}

// Peak resident memory of a child process that grabs `captures` frames.
long PeakKilobytes(const fs::path& file, std::int32_t captures) {
  const pid_t child = fork();
  if (child == 0) {
    TFileSource source;
    source.SetFileName(file);
    Bitmap32 picture;
    const auto count = static_cast<std::int32_t>(source.FileInfo().FrameCount() / captures);
    for (const std::int64_t position : SchedulePositions(source.FileInfo(), kUnitFrame, count)) {
      source.GetFrameBitmap(picture, position);
    }
    _exit(0);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  return usage.ru_maxrss;
}

double FfmpegPerCapture(const fs::path& file, const std::vector<double>& times, const fs::path& out) {
  const Clock::time_point start = Clock::now();
  for (std::size_t k = 0; k < times.size(); ++k) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.6f", times[k]);
    Run({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-ss", seconds, "-i", file.string(), "-frames:v", "1",
         (out / ("loop_" + std::to_string(k) + ".bmp")).string()});
  }
  return Seconds(Clock::now() - start);
}

double FfmpegSelect(const fs::path& file, const std::vector<std::int64_t>& frames, const fs::path& out) {
  std::string select = "select='";
  for (std::size_t k = 0; k < frames.size(); ++k) {
    select += (k == 0 ? "" : "+") + std::string("eq(n\\,") + std::to_string(frames[k]) + ")";
  }
  select += "'";
  const Clock::time_point start = Clock::now();
  Run({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", file.string(), "-vf", select, "-vsync", "0",
       (out / "select_%03d.bmp").string()});
  return Seconds(Clock::now() - start);
}

int Main(int argc, char** argv) {
  const fs::path cache = argc > 1 ? fs::path(argv[1]) : TempFolder() / "kesta-bench";
  fs::create_directories(cache);
  const fs::path out = cache / "ffmpeg-out";
  fs::create_directories(out);
  const std::string only = argc > 2 ? argv[2] : "";
  for (const BenchMovie& movie : Movies()) {
    if (std::string(movie.file).find(only) == std::string::npos) continue;
    const fs::path file = cache / movie.file;
    if (!fs::exists(file)) {
      std::printf("Making %s ...\n", file.c_str());
      std::fflush(stdout);
      // Made under another name first, so an interrupted run leaves no half movie in the cache.
      const fs::path partial = cache / ("partial-" + std::string(movie.file));
      MakeTestMovie(partial, movie.options);
      fs::rename(partial, file);
    }
    const KestaRun kesta = GrabWithKesta(file, movie.options);

    TFileSource source;
    source.SetFileName(file);
    std::vector<double> times;
    std::vector<std::int64_t> frames;
    for (const std::int64_t position : SchedulePositions(source.FileInfo(), kUnitPercent, 2)) {
      times.push_back(source.FrameToSeconds(position));
      frames.push_back(SourceFrame(times.back(), movie.options));
    }
    const double loop = FfmpegPerCapture(file, times, out);
    const double select = FfmpegSelect(file, frames, out);
    const long rss50 = PeakKilobytes(file, 50);
    const long rss500 = PeakKilobytes(file, 500);

    std::printf("\n%s (%s)\n", movie.label, file.c_str());
    std::printf("  Kesta, %zu captures               %8.2f s  (%zu not the frame on screen)\n", kesta.captures,
                kesta.seconds, kesta.wrong);
    std::printf("  ffmpeg, one process per capture   %8.2f s  -> Kesta %.2fx faster\n", loop, loop / kesta.seconds);
    std::printf("  ffmpeg, one select pass           %8.2f s  -> Kesta %.2fx faster\n", select, select / kesta.seconds);
    std::printf("  Kesta peak memory, 50 captures    %8ld KiB\n", rss50);
    std::printf("  Kesta peak memory, 500 captures   %8ld KiB\n", rss500);
    std::fflush(stdout);
  }
  fs::remove_all(out);
  return 0;
}

}  // namespace
}  // namespace kesta

int main(int argc, char** argv) { return kesta::Main(argc, argv); }
