#include "render/IndexPlan.h"

#include "core/ScheduleFit.h"
#include "core/SettingKeys.h"
#include "core/SettingReaders.h"
#include "media/FileInfo.h"
#include "render/OutputForms.h"

namespace kesta {
namespace {

bool InRange(SettingId id, std::int32_t value) {
  const IntRange range = *KeyOf(id).Range;
  return value >= range.Min && value <= range.Max;
}

}  // namespace

IndexPlan PlanIndex(const TSettings& settings, const TFileInfo& facts, const MovieOverrides& overrides) {
  IndexPlan plan;
  plan.OutputForm = ReadItem(settings, SettingId::Renderer);
  plan.Output = RendererSettings::Read(settings);
  // Only a folder of files stacks its frames in pages: the forms with thumbnail
  // files of their own caption each frame instead, whatever the setting says.
  const ResultKind result = OutputFormOf(plan.OutputForm).Result;
  if (result != ResultKind::Files && result != ResultKind::Nothing) plan.Output.Collage = false;
  plan.LeaveOutBlankFrames = ReadFlag(settings, SettingId::LeaveOutBlankFrames);
  // A movie without pictures has no shown size: its frames keep the settings' size.
  if (overrides.ShownSize && facts.DisplayWidth() > 0 && facts.DisplayHeight() > 0) {
    if (InRange(SettingId::FrameWidth, facts.DisplayWidth()) && InRange(SettingId::FrameHeight, facts.DisplayHeight())) {
      plan.Output.SizeFrames(facts.DisplayWidth(), facts.DisplayHeight());
    } else {
      plan.ShownSizeRefused = true;
    }
  }

  CaptureSchedule& schedule = plan.Schedule;
  schedule.Unit = ReadItem(settings, SettingId::IndexEveryUnit);
  schedule.Count = ReadNumber(settings, SettingId::IndexEveryCount);
  schedule.AvoidStartEnd = ReadFlag(settings, SettingId::AvoidIndexingStartEnd);
  schedule.Avoidance = ReadNumber(settings, SettingId::Avoidance);
  schedule.PickRandom = ReadFlag(settings, SettingId::PickRandom);
  schedule.FrameCount = facts.FrameCount();
  schedule.Duration = facts.DurationInSeconds();
  const ScheduleFit fit = FitSchedule(schedule.Count, schedule.Unit, facts.DurationInSeconds(), facts.FrameRate());
  plan.FellBack = fit.FellBack;
  plan.AskedInterval = fit.Interval;
  if (fit.FellBack) {
    schedule.Count = kFallbackCount;
    schedule.Unit = kFallbackUnit;
  }
  return plan;
}

}  // namespace kesta
