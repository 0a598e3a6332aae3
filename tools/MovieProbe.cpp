#include "tools/MovieProbe.h"

#include <algorithm>
#include <optional>

#include "core/CaptureSchedule.h"
#include "core/Error.h"
#include "graphics/Bitmap32.h"
#include "media/FileSource.h"

namespace kesta {

ProbeResult ProbeMovie(TFileSource& source, const std::filesystem::path& file, std::int32_t most_grabs) {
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
    const std::int32_t grabs = std::min(result.Scheduled, std::max(most_grabs, 1));
    std::optional<std::int64_t> previous;
    bool previous_grabbed = false;
    for (std::int32_t i = 0; i < grabs; ++i) {
      const std::int32_t k =
          grabs == result.Scheduled ? i : static_cast<std::int32_t>(std::int64_t{i} * (result.Scheduled - 1) / std::max(grabs - 1, 1));
      // A position asked again (a movie shorter than its schedule) gives what it gave, as the driver asks a picture once.
      const std::int64_t position = schedule.Position(k);
      if (position != previous) previous_grabbed = source.GetFrameBitmap(picture, position);
      previous = position;
      if (previous_grabbed) ++result.Grabbed;
    }
  } catch (const Error&) {
    // A damaged file ends with the media layer's message; that is the sound outcome.
  }
  return result;
}

}  // namespace kesta
