#include "render/IndexJob.h"

#include <system_error>

#include "core/Error.h"
#include "core/ScheduleFit.h"
#include "core/SettingKeys.h"
#include "core/SettingReaders.h"
#include "media/FileSource.h"
#include "render/IndexingDriver.h"

namespace kesta {
namespace fs = std::filesystem;
namespace {

// Throws when File cannot be indexed before any analysis.
void CheckFile(const fs::path& file) {
  std::error_code error;
  const fs::file_status status = fs::status(file, error);
  if (!fs::exists(status)) throw Error("no such file");
  if (!fs::is_regular_file(status)) throw Error("not a regular file");
}

bool InRange(SettingId id, std::int32_t value) {
  const IntRange range = *KeyOf(id).Range;
  return value >= range.Min && value <= range.Max;
}

}  // namespace

IndexJob::IndexJob(TFileSource& source, TKestaFrameRenderer& driver) : source_(source), driver_(driver) {}

void IndexJob::Open(const fs::path& file, bool refuse_unreadable) {
  outcome_.File = file.string();
  if (refuse_unreadable) CheckFile(file);
  source_.SetFileName(file);
  if (refuse_unreadable && (source_.MediaDet() == nullptr || source_.FileInfo().StreamKinds().empty())) {
    throw Error("not a movie, sound or picture file that can be read");
  }
  source_.SetOpen(true);  // fails with the media layer's message when the file cannot be played
  outcome_.Analysed = true;
}

const TFileInfo& IndexJob::Facts() const { return source_.FileInfo(); }

bool IndexJob::SetSettings(const TSettings& settings, MovieOverrides overrides) {
  settings_ = settings;
  bool size_fits = true;
  const TFileInfo& info = source_.FileInfo();
  // A movie without pictures has no shown size: its settings keep theirs.
  if (overrides.ShownSize && info.DisplayWidth() > 0 && info.DisplayHeight() > 0) {
    size_fits = InRange(SettingId::FrameWidth, info.DisplayWidth()) && InRange(SettingId::FrameHeight, info.DisplayHeight());
    if (size_fits) {
      settings_.SetValue(KeyOf(SettingId::FrameWidth).Key, std::to_string(info.DisplayWidth()));
      settings_.SetValue(KeyOf(SettingId::FrameHeight).Key, std::to_string(info.DisplayHeight()));
    }
  }
  const ScheduleFit fit = FitSchedule(ReadNumber(settings_, SettingId::IndexEveryCount),
                                     ReadItem(settings_, SettingId::IndexEveryUnit), info.DurationInSeconds(),
                                     info.FrameRate());
  outcome_.FellBack = fit.FellBack;
  outcome_.AskedInterval = fit.Interval;
  if (fit.FellBack) {
    settings_.SetValue(KeyOf(SettingId::IndexEveryCount).Key, std::to_string(kFallbackCount));
    settings_.SetValue(KeyOf(SettingId::IndexEveryUnit).Key, std::to_string(kFallbackUnit));
  }
  return size_fits;
}

void IndexJob::Setup(const IndexJobSetup& setup) {
  font_ = setup.Font;
  driver_.SetFont(font_);
  driver_.SetSource(&source_);
  driver_.SetSourceOpened(outcome_.Analysed);
  driver_.Setup(settings_, setup.Claims, setup.CustomFolder);
  outcome_.Scheduled = true;
  outcome_.Schedule = driver_.Schedule();
  outcome_.FrameTotal = driver_.FrameTotal();
  outcome_.CaptureStep = driver_.CaptureStep();
  outcome_.WantedFolderName = driver_.FolderName();
}

void IndexJob::Run() {
  try {
    driver_.Execute();
  } catch (...) {
    CollectOutput();
    throw;
  }
  CollectOutput();
}

void IndexJob::CollectOutput() {
  outcome_.OutputFolder = driver_.OutputFolder();
  outcome_.ResultPath = driver_.ResultPath();
  outcome_.FramesDone = driver_.FrameIndex();
  outcome_.Warning = driver_.Warning();
}

}  // namespace kesta
