#include "tools/MovieProbe.h"

#include "core/CaptureSchedule.h"
#include "core/Error.h"
#include "graphics/Bitmap32.h"
#include "media/FileSource.h"

namespace kesta {

ProbeResult ProbeMovie(TFileSource& source, const std::filesystem::path& file) {
  ProbeResult result;
  try {
    source.SetFileName(file);
    if (source.MediaDet() == nullptr || source.FileInfo().StreamKinds().empty()) return result;
    result.Analysed = true;
    source.SetOpen(true);
    result.Opened = true;

    CaptureSchedule schedule;
    schedule.AvoidStartEnd = true;
    schedule.Avoidance = 3;
    schedule.FrameCount = source.FileInfo().FrameCount();
    schedule.Duration = source.FileInfo().DurationInSeconds();
    result.Scheduled = schedule.FrameTotal();
    Bitmap32 picture;
    for (std::int32_t k = 0; k < result.Scheduled; ++k) {
      if (source.GetFrameBitmap(picture, schedule.Position(k))) ++result.Grabbed;
    }
  } catch (const Error&) {
    // A damaged file ends with the media layer's message; that is the sound outcome.
  }
  return result;
}

}  // namespace kesta
