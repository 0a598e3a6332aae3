// The cost of skipping blank frames: one indexing run with "SkipBlankFrames"
// off beside one with it on, in one process on this machine, first on a movie
// that has no blank frames, then on one with long black stretches.
//
//   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKESTA_BUILD_TESTS=OFF &&
//   cmake --build build-bench -j2 --target blank_skip_bench && build-bench/bench/blank_skip_bench [cache folder]
//
// Each run grabs and composes the 50 captures of an every-2-percent schedule
// (the composing renderer, which writes no files, so encoding does not hide
// the difference) over a 2-minute 1280x720 H.264 movie. With the option on,
// every capture's picture is measured and found not blank, so the difference
// is the measure alone. The runs alternate, and the best of five is compared;
// on a busy machine the measure's own time per capture, taken apart, is the
// steadier figure.
//
// The second movie is black from 8 to 17 s, from 40 to 70 s and from 95 to
// 100 s, indexed every 10 percent (a capture each 12 s): a blank capture
// searches up to 6 s each way, frame by frame, so the difference there is the
// search through the black frames within reach; the captures at 12 s and 96 s
// move, those at 48 s and 60 s stay black.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "graphics/BlankPicture.h"
#include "media/FileSource.h"
#include "render/IndexJob.h"
#include "render/IndexingDriver.h"
#include "render/RendererSettings.h"
#include "tools/TestMovie.h"

namespace kesta {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

TSettings RunSettings(bool skip_blank, int every_percent) {
  TSettings settings;
  for (const SettingKey& key : SettingKeys()) {
    std::string value(key.Default);
    if (key.Key == "Renderer") value = std::to_string(kRendererThirdParty);
    if (key.Key == "AvoidIndexingStartEnd") value = "0";
    if (key.Key == "SkipBlankFrames") value = skip_blank ? "1" : "0";
    if (key.Key == "IndexEveryCount") value = std::to_string(every_percent);
    settings.Add(key.Key, value, key.Fallback);
  }
  return settings;
}

struct RunResult {
  double Seconds = 0;
  int Moved = 0;
  int KeptBlank = 0;
};

// One run through the job both fronts use, with the movie decoded in this
// process (the detector of a plain TFileSource), so the decoders' start-up does
// not hide the difference.
RunResult Run(const fs::path& movie, bool skip_blank, int every_percent) {
  const TSettings settings = RunSettings(skip_blank, every_percent);
  const fs::path folder = fs::temp_directory_path() / "kesta-blank-skip-bench-run";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const Clock::time_point start = Clock::now();
  TFileSource source;
  TKestaFrameRenderer driver;
  IndexJob job(source, driver);
  job.Open(movie, true, {});
  job.SetSettings(settings, {});
  IndexJobSetup setup;
  setup.CustomFolder = folder;
  job.Setup(setup);
  job.Run();
  RunResult result{std::chrono::duration<double>(Clock::now() - start).count()};
  const IndexOutcome& outcome = job.Outcome();
  if (!outcome.Error.empty()) throw std::runtime_error(movie.string() + ": " + outcome.Error);
  for (const CaptureRecord& capture : outcome.Captures) {
    result.Moved += capture.MovedFrom ? 1 : 0;
    result.KeptBlank += capture.BlankKept ? 1 : 0;
  }
  fs::remove_all(folder);
  return result;
}

// The best of five alternating runs with the option off and on; returns the best run without it.
RunResult Compare(const fs::path& movie, int every_percent) {
  RunResult off{1e9}, on{1e9};
  for (int round = 0; round < 5; ++round) {
    const RunResult plain = Run(movie, false, every_percent);
    if (plain.Seconds < off.Seconds) off = plain;
    const RunResult skipping = Run(movie, true, every_percent);
    if (skipping.Seconds < on.Seconds) on = skipping;
  }
  std::printf("every %d percent of %s\n", every_percent, movie.string().c_str());
  std::printf("  SkipBlankFrames off: %.3f s\n  SkipBlankFrames on:  %.3f s (%+.1f %%), %d moved, %d stayed blank\n",
              off.Seconds, on.Seconds, (on.Seconds / off.Seconds - 1) * 100, on.Moved, on.KeptBlank);
  return off;
}

fs::path BenchMovie(const fs::path& movie, const std::vector<TestMovieOptions::FlatStretch>& black) {
  if (fs::exists(movie)) return movie;
  TestMovieOptions options = TestMoviePreset("mp4");
  options.audio_codec.clear();
  options.width = 1280;
  options.height = 720;
  options.rate_numerator = 25;
  options.duration = 120.0;
  options.keyframe_interval = 250;
  options.flat_stretches = black;
  MakeTestMovie(movie, options);
  return movie;
}

// Seconds LumaSpread takes on one picture of the movie, the mean of many calls.
double MeasureSeconds(const fs::path& movie) {
  TFileSource source;
  source.SetFileName(movie);
  Bitmap32 picture;
  source.GetFrameBitmap(picture, 300);
  constexpr int kCalls = 200;
  double sink = 0;
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < kCalls; ++i) sink += LumaSpread(picture);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count() / kCalls;
  return sink >= 0 ? seconds : 0;
}

}  // namespace
}  // namespace kesta

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const fs::path cache = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "kesta-bench";
  fs::create_directories(cache);
  const fs::path movie = kesta::BenchMovie(cache / "bench-720p-h264-2min.mp4", {});
  const double plain_capture = kesta::Compare(movie, 2).Seconds / 50;
  const double measure = kesta::MeasureSeconds(movie);
  std::printf("  the blank measure alone: %.3f ms a capture, %.2f %% of a capture without it\n", measure * 1000,
              measure / plain_capture * 100);
  // Black at 8-17 s, 40-70 s and 95-100 s, in frames at 25 a second.
  kesta::Compare(kesta::BenchMovie(cache / "bench-720p-h264-2min-black.mp4",
                                   {{200, 425, 16}, {1000, 1750, 16}, {2375, 2500, 16}}),
                 10);
  return 0;
}
