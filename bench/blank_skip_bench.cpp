// The cost of skipping blank frames on a movie that has none: one indexing run
// with "SkipBlankFrames" off beside one with it on, in one process on this machine.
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
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "graphics/BlankPicture.h"
#include "media/FileSource.h"
#include "render/IndexingDriver.h"
#include "render/RendererSettings.h"
#include "tools/TestMovie.h"

namespace kesta {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

TSettings RunSettings(bool skip_blank) {
  TSettings settings;
  for (const SettingKey& key : SettingKeys()) {
    std::string value(key.Default);
    if (key.Key == "Renderer") value = std::to_string(kRendererThirdParty);
    if (key.Key == "AvoidIndexingStartEnd") value = "0";
    if (key.Key == "SkipBlankFrames") value = skip_blank ? "1" : "0";
    settings.Add(key.Key, value, key.Fallback);
  }
  return settings;
}

double RunSeconds(const fs::path& movie, bool skip_blank) {
  const TSettings settings = RunSettings(skip_blank);
  const Clock::time_point start = Clock::now();
  TFileSource source;
  source.SetFileName(movie);
  TKestaFrameRenderer driver;
  driver.SetSource(&source);
  driver.Setup(settings);
  driver.Execute();
  return std::chrono::duration<double>(Clock::now() - start).count();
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
  const fs::path movie = cache / "bench-720p-h264-2min.mp4";
  if (!fs::exists(movie)) {
    kesta::TestMovieOptions options = kesta::TestMoviePreset("mp4");
    options.audio_codec.clear();
    options.width = 1280;
    options.height = 720;
    options.rate_numerator = 25;
    options.duration = 120.0;
    options.keyframe_interval = 250;
    kesta::MakeTestMovie(movie, options);
  }
  double off = 1e9, on = 1e9;
  for (int round = 0; round < 5; ++round) {
    off = std::min(off, kesta::RunSeconds(movie, false));
    on = std::min(on, kesta::RunSeconds(movie, true));
  }
  std::printf("50 captures of %s\n", movie.string().c_str());
  std::printf("  SkipBlankFrames off: %.3f s\n  SkipBlankFrames on:  %.3f s (%+.1f %%)\n", off, on,
              (on / off - 1) * 100);
  const double measure = kesta::MeasureSeconds(movie);
  std::printf("  the blank measure alone: %.3f ms a capture, %.2f %% of a capture without it\n", measure * 1000,
              measure / (off / 50) * 100);
  return 0;
}
