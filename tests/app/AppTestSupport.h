#pragma once

#include <QString>
#include <QTemporaryDir>
#include <filesystem>
#include <mutex>
#include <vector>

namespace kesta {

// Everything a GUI test writes stays in one temporary folder: the stored
// settings, the desktop and documents folders; documents the program opens are
// recorded instead of being handed to the desktop.
class AppTestEnvironment {
public:
  AppTestEnvironment();
  ~AppTestEnvironment();

  std::filesystem::path Folder() const;
  // A fresh sub-folder of the temporary folder.
  std::filesystem::path NewFolder(const std::string& name) const;
  std::vector<std::filesystem::path> Opened() const;

private:
  QTemporaryDir dir_;
  mutable std::mutex mutex_;
  std::vector<std::filesystem::path> opened_;
};

}  // namespace kesta

namespace kesta {

class TfrmSettings;
class TSettings;

// A movie written with the test-movie generator: Preset changed to Width x
// Height and Seconds at 30 frames per second; every frame shows its number.
std::filesystem::path MakeMovie(const std::filesystem::path& folder, const std::string& name,
                                const std::string& preset, int width, int height, double seconds);

// Sets the dialog up for a test run: output next to the movie, a capture every
// Count Unit (as the unit box names it), no avoided share.
void PrepareDialog(TfrmSettings& dialog, const QString& count, const QString& unit);

// The frame numbers shown by the frame images of an index folder, in file order
// (the index page, thumbnails and anything not a JPEG are left out).
std::vector<std::int64_t> FrameNumbersIn(const std::filesystem::path& folder);

// The capture positions the settings give for a movie.
std::vector<std::int64_t> PlannedPositions(const std::filesystem::path& movie, const TSettings& settings);

}  // namespace kesta
