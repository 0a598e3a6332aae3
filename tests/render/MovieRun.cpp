#include "MovieRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

#include "RenderTestSupport.h"
#include "core/CaptureSchedule.h"
#include "graphics/JpegCodec.h"

namespace kesta {
namespace fs = std::filesystem;

fs::path SharedTestMovie(const std::string& stem, const std::string& preset, std::int64_t frames, std::int32_t rate) {
  static std::map<std::string, fs::path> made;
  const std::string key = stem + "|" + preset + "|" + std::to_string(frames) + "|" + std::to_string(rate);
  if (const auto found = made.find(key); found != made.end()) return found->second;
  TestMovieOptions options = TestMoviePreset(preset);
  options.width = 320;
  options.height = 240;
  options.rate_numerator = rate;
  options.rate_denominator = 1;
  options.frame_count = frames;
  options.keyframe_interval = 12;
  const fs::path folder = TestRoot() / "movies";
  fs::create_directories(folder);
  const fs::path file = folder / (stem + "." + options.extension);
  MakeTestMovie(file, options);
  made[key] = file;
  return file;
}

fs::path MovieCopy(const fs::path& movie, const std::string& folder, const std::string& file_name) {
  const fs::path target_folder = FreshFolder(folder);
  const fs::path copy = target_folder / file_name;
  fs::copy_file(movie, copy);
  return copy;
}

MovieRun RunRenderer(TFrameRenderer& renderer, TFileSource& source, const fs::path& movie, const TSettings& settings,
                     std::int32_t every) {
  MovieRun run;
  source.SetFileName(movie);
  CaptureSchedule schedule;
  schedule.Unit = kUnitFrame;
  schedule.Count = every;
  schedule.FrameCount = source.FileInfo().FrameCount();
  schedule.Duration = source.FileInfo().DurationInSeconds();
  const std::int32_t total = schedule.FrameTotal();
  const TCaptionFont font = renderer.Font();
  try {
    renderer.SetFont(font);
    renderer.ApplySettings(settings);
    renderer.SetSource(&source);
    renderer.SetPosition(schedule.Position(0));
    renderer.SetFrameIndex(0);
    source.SetOpen(true);
    renderer.SetFrameTotal(total);
    renderer.SetFont(font);
    renderer.BeginRender();
  } catch (const std::exception& error) {
    run.Error = error.what();
    return run;
  }
  try {
    for (std::int32_t k = 0; k < total; ++k) {
      run.Positions.push_back(schedule.Position(k));
      renderer.PrepareFrame();
      renderer.WriteFrame();
      run.FramesDone = k + 1;
      renderer.SetFrameIndex(k + 1);
      renderer.SetPosition(schedule.Position(k + 1));
      renderer.ReleaseFrameImage();
    }
  } catch (const std::exception& error) {
    run.Error = error.what();
  }
  try {
    renderer.EndRender();
  } catch (const std::exception& error) {
    if (run.Error.empty()) run.Error = error.what();
  }
  return run;
}

std::int64_t FrameOnScreen(std::int64_t position, std::int32_t rate) { return position * rate / 30; }

Bitmap32 ReadJpeg(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Bitmap32 bitmap;
  EXPECT_TRUE(DecodeJPEG(data, bitmap)) << file;
  return bitmap;
}

Bitmap32 Crop(const Bitmap32& bitmap, std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
  Bitmap32 part(width, height);
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) part.SetPixel(x, y, bitmap.Pixel(left + x, top + y));
  }
  return part;
}

}  // namespace kesta
