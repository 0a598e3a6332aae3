#pragma once

#include <filesystem>
#include <cstdint>
#include <string>

#include "support/ScratchFolder.h"
#include "tools/TestMovie.h"

namespace kesta::testing {

// The test program's cache of test movies, in its temporary folder: each movie
// is made once, on first use.
class MovieFolder {
public:
  MovieFolder() : path_(TestRoot() / "movies") { std::filesystem::create_directories(path_); }
  ~MovieFolder() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  MovieFolder(const MovieFolder&) = delete;
  MovieFolder& operator=(const MovieFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

  // The movie of a preset, written under name + its extension on first use.
  std::filesystem::path Movie(const std::string& name, const TestMovieOptions& options) {
    const std::filesystem::path file = path_ / (name + "." + options.extension);
    if (!std::filesystem::exists(file)) MakeTestMovie(file, options);
    return file;
  }
  std::filesystem::path Movie(const std::string& preset) { return Movie(preset, TestMoviePreset(preset)); }

  // A preset's movie at 320 x 240 with `frames` frames at `rate` a second and a
  // keyframe every 12 frames, cached under stem and those values.
  std::filesystem::path Movie(const std::string& stem, const std::string& preset, std::int64_t frames,
                              std::int32_t rate) {
    TestMovieOptions options = TestMoviePreset(preset);
    options.width = 320;
    options.height = 240;
    options.rate_numerator = rate;
    options.rate_denominator = 1;
    options.frame_count = frames;
    options.keyframe_interval = 12;
    return Movie(stem + "_" + preset + "_" + std::to_string(frames) + "_" + std::to_string(rate), options);
  }

  static MovieFolder& Shared() {
    static MovieFolder folder;
    return folder;
  }

private:
  std::filesystem::path path_;
};

}  // namespace kesta::testing
