// Stretching a 32-bit BGRA picture with the Lanczos kernel resampler beside libswscale's
// Lanczos scaler on the same input, at the sizes a run meets: HD and PAL frames reduced to a
// thumbnail-sized output, and a small frame enlarged to HD.
#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "graphics/Bitmap32.h"
#include "graphics/Kernel.h"
#include "graphics/Resampler.h"

namespace kesta {
namespace {

// Builds the same opaque picture each time for a given size, because the seed is fixed; both
// scalers therefore work on identical input. Red grows from left to right, green from top to
// bottom, and blue alternates in 16-pixel squares.
Bitmap32 Picture(std::int32_t width, std::int32_t height) {
  Bitmap32 picture(width, height);
  std::uint32_t state = 12345;
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      // Unsigned arithmetic wraps modulo 2^32, so overflow is well defined here. The noise takes
      // the top four bits (0 to 15), as the low bits of such a generator repeat after short
      // periods.
      state = state * 1664525u + 1013904223u;
      const std::uint32_t noise = state >> 28;
      // At width 1920 the last column gives 1919 * 255 / 1920 = 254, and XOR with at most 15 stays
      // within 8 bits, so no channel spills into its neighbour when the pixel is packed.
      const auto red = static_cast<std::uint32_t>(x * 255 / width) ^ noise;
      const auto green = static_cast<std::uint32_t>(y * 255 / height) ^ noise;
      // Pixel (0, 0) starts from 40 and (16, 0) from 220; the noise moves them only within 32-47
      // and 208-223, so the hard edges stay.
      const std::uint32_t blue = ((x / 16 + y / 16) % 2 != 0 ? 220u : 40u) ^ noise;
      picture.SetPixel(x, y, 0xFF000000u | red << 16 | green << 8 | blue);
    }
  }
  return picture;
}

void SetSizeLabel(benchmark::State& state) {
  state.SetLabel(std::to_string(state.range(0)) + "x" + std::to_string(state.range(1)) + " -> " +
                 std::to_string(state.range(2)) + "x" + std::to_string(state.range(3)));
}

// Picture, target and kernel are made before the loop, so only Resample is timed.
void KestaResampler(benchmark::State& state, std::int32_t resamplerNumber) {
  const Bitmap32 source = Picture(static_cast<std::int32_t>(state.range(0)), static_cast<std::int32_t>(state.range(1)));
  Bitmap32 target(static_cast<std::int32_t>(state.range(2)), static_cast<std::int32_t>(state.range(3)));
  const auto kernel = CreateKernel(resamplerNumber);
  for (auto _ : state) {
    Resample(source, target, *kernel);
    benchmark::DoNotOptimize(target.Data());
  }
  SetSizeLabel(state);
}

// Measures sws_scale as KestaResampler measures Resample: the context is made once, outside the
// timed loop, and flags selects the filter.
void Swscale(benchmark::State& state, int flags) {
  const auto sourceWidth = static_cast<int>(state.range(0));
  const auto sourceHeight = static_cast<int>(state.range(1));
  const auto width = static_cast<int>(state.range(2));
  const auto height = static_cast<int>(state.range(3));
  const Bitmap32 source = Picture(sourceWidth, sourceHeight);
  Bitmap32 target(width, height);
  const std::unique_ptr<SwsContext, decltype(&sws_freeContext)> context(
      sws_getContext(sourceWidth, sourceHeight, AV_PIX_FMT_BGRA, width, height, AV_PIX_FMT_BGRA, flags, nullptr,
                     nullptr, nullptr),
      &sws_freeContext);
  if (!context) throw std::runtime_error("sws_getContext failed");
  const std::uint8_t* sourcePlanes[] = {reinterpret_cast<const std::uint8_t*>(source.Data())};
  // Strides count bytes, four per BGRA pixel: 1920 pixels make 7680. This relies on the bitmap's
  // rows lying without padding.
  const int sourceStrides[] = {sourceWidth * 4};
  std::uint8_t* targetPlanes[] = {reinterpret_cast<std::uint8_t*>(target.Data())};
  const int targetStrides[] = {width * 4};
  for (auto _ : state) {
    sws_scale(context.get(), sourcePlanes, sourceStrides, 0, sourceHeight, targetPlanes, targetStrides);
    benchmark::DoNotOptimize(target.Data());
  }
  SetSizeLabel(state);
}

// The four numbers are source width and height, then target width and height, the order in which
// the benchmarks read state.range(0) to range(3).
void Sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Args({1920, 1080, 320, 240})->Args({720, 576, 320, 240})->Args({320, 240, 1920, 1080});
  benchmark->Unit(benchmark::kMillisecond);
  // On a shared machine the fastest repetition is the figure least disturbed by other work.
  benchmark->ComputeStatistics("min", [](const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
  });
}

// Kernel number 0 runs beside SWS_LANCZOS and 2 beside SWS_BILINEAR, over the same sizes.
BENCHMARK_CAPTURE(KestaResampler, Lanczos, 0)->Apply(Sizes);
BENCHMARK_CAPTURE(Swscale, Lanczos, SWS_LANCZOS)->Apply(Sizes);
BENCHMARK_CAPTURE(KestaResampler, Linear, 2)->Apply(Sizes);
BENCHMARK_CAPTURE(Swscale, Bilinear, SWS_BILINEAR)->Apply(Sizes);

}  // namespace
}  // namespace kesta

BENCHMARK_MAIN();
