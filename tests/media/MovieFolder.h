#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

#include "tools/TestMovie.h"

namespace kesta::testing {

// A temporary folder for one test program, removed at its end, that makes each
// test movie once on first use.
class MovieFolder {
public:
  MovieFolder()
      : path_(std::filesystem::temp_directory_path() / ("kesta_media_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
  }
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

  static MovieFolder& Shared() {
    static MovieFolder folder;
    return folder;
  }

private:
  std::filesystem::path path_;
};

}  // namespace kesta::testing
