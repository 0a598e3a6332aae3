/*
 * Gives the GUI tests a private environment and the means to check an index against its movie. The
 * environment redirects stored settings and the home folder into its temporary folder, and it
 * collects each document the program opens in a list guarded by a mutex. A test makes a movie,
 * sets the dialog up, runs the batch, then compares the numbers read back from the frame images
 * with the positions planned for the same settings.
 */
#include "AppTestSupport.h"

#include <QSettings>
#include <QStandardPaths>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <fstream>
#include <iterator>

#include "core/Platform.h"
#include "core/Settings.h"
#include "graphics/JpegCodec.h"
#include "media/FileSource.h"
#include "render/IndexingDriver.h"
#include "settings/SettingsDialog.h"
#include "tools/TestMovie.h"

namespace kesta {

AppTestEnvironment::AppTestEnvironment() {
  QStandardPaths::setTestModeEnabled(true);
  const QString folder = dir_.path();
  // setPath does not affect QSettings objects that already exist, so the environment has to be
  // built before the program opens its settings.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder + QStringLiteral("/config"));
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder + QStringLiteral("/config"));
  qputenv("XDG_CONFIG_HOME", (folder + QStringLiteral("/config")).toUtf8());
  qputenv("HOME", folder.toUtf8());
  SetDocumentOpener([this](const std::filesystem::path& file) {
    const std::lock_guard lock(mutex_);
    opened_.push_back(file);
  });
}

// The opener captures this, so it is replaced before mutex_ and opened_ are destroyed.
AppTestEnvironment::~AppTestEnvironment() { SetDocumentOpener({}); }

std::filesystem::path AppTestEnvironment::Folder() const { return dir_.path().toStdString(); }

std::filesystem::path AppTestEnvironment::NewFolder(const std::string& name) const {
  const std::filesystem::path folder = Folder() / name;
  std::filesystem::create_directories(folder);
  return folder;
}

// Returns a copy made under the lock, so a caller can walk it while more documents are recorded.
std::vector<std::filesystem::path> AppTestEnvironment::Opened() const {
  const std::lock_guard lock(mutex_);
  return opened_;
}

}  // namespace kesta

namespace kesta {

std::filesystem::path MakeMovie(const std::filesystem::path& folder, const std::string& name,
                                const std::string& preset, int width, int height, double seconds) {
  TestMovieOptions options = TestMoviePreset(preset);
  options.width = width;
  options.height = height;
  options.duration = seconds;
  const std::filesystem::path file = folder / name;
  MakeTestMovie(file, options);
  return file;
}

void PrepareDialog(TfrmSettings& dialog, const QString& count, const QString& unit) {
  dialog.cbIndexLocation->setCurrentIndex(0);
  dialog.cbAvoidStartEnd->setChecked(false);
  dialog.cbIndexEveryUnit->setCurrentText(unit);
  dialog.edIndexEveryCount->setText(count);
}

std::vector<std::int64_t> FrameNumbersIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> frames;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // rfind with position 0 matches only at the start of the name: "tmb_1.jpg" is skipped,
    // "a_tmb_1.jpg" is kept.
    if (entry.path().extension() == ".jpg" && name.rfind("tmb_", 0) != 0) frames.push_back(entry.path());
  }
  // Directory iteration has no defined order. The sort compares text, so "10.jpg" comes before
  // "9.jpg".
  std::sort(frames.begin(), frames.end());
  std::vector<std::int64_t> numbers;
  for (const auto& file : frames) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Bitmap32 picture;
    // An image that fails to decode still adds an entry, -2, so the result's size stays the number
    // of frame images.
    numbers.push_back(DecodeJPEG(data, picture) ? ReadFrameNumber(picture) : -2);
  }
  return numbers;
}

std::vector<std::int64_t> PlannedPositions(const std::filesystem::path& movie, const TSettings& settings) {
  // Declared before the driver, which is given its address, so it is destroyed after it.
  TFileSource source;
  source.SetFileName(movie);
  TKestaFrameRenderer driver;
  driver.SetSource(&source);
  driver.Setup(PlanIndex(settings, source.FileInfo(), {}));
  std::vector<std::int64_t> positions;
  for (std::int32_t k = 0; k < driver.FrameTotal(); ++k) positions.push_back(driver.Schedule().Position(k));
  return positions;
}

}  // namespace kesta
