/*
 * Turns ffprobe's JSON into a list of frame starts and keyframe flags, then searches such a list
 * for a keyframe. The search works on the list alone, so the number it returns is a position in
 * that list.
 */
#include "support/KeyframeProbe.h"

#include <nlohmann/json.hpp>
#include <string>

#include "support/CommandOutput.h"

namespace kesta::testing {

std::vector<ProbedFrame> ProbeFrames(const std::filesystem::path& movie) {
  const std::string json = CommandOutput("ffprobe -v error -select_streams v:0 -show_frames -show_entries "
                                         "frame=key_frame,pts_time,best_effort_timestamp_time -of json '" +
                                         movie.string() + "'");
  std::vector<ProbedFrame> frames;
  if (json.empty()) return frames;
  const nlohmann::json probed = nlohmann::json::parse(json);
  double first = 0;
  for (const nlohmann::json& frame : probed.value("frames", nlohmann::json::array())) {
    const char* field = frame.contains("pts_time") ? "pts_time" : "best_effort_timestamp_time";
    const bool key = frame.at("key_frame").get<int>() == 1;
    if (!frame.contains(field)) {
      // The last reference picture of an AVI with B-frames comes out with no
      // time: it is shown one frame after the picture before it.
      const std::size_t n = frames.size();
      // After frames at 0.04 and 0.08 the start becomes 2 * 0.08 - 0.04 = 0.12. Both are already
      // relative to the first frame, so `first` is not subtracted again.
      if (n >= 2) frames.push_back({2 * frames[n - 1].start - frames[n - 2].start, key});
      continue;
    }
    const double time = std::stod(frame.at(field).get<std::string>());
    if (frames.empty()) first = time;
    frames.push_back({time - first, key});
  }
  return frames;
}

std::int64_t NearestKeyframe(const std::vector<ProbedFrame>& frames, double seconds) {
  std::size_t on_screen = 0;
  while (on_screen + 1 < frames.size() && frames[on_screen + 1].start <= seconds + 1e-6) ++on_screen;
  std::int64_t before = -1;
  std::int64_t after = -1;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (!frames[i].key) continue;
    if (i <= on_screen) {
      before = static_cast<std::int64_t>(i);
    } else {
      after = static_cast<std::int64_t>(i);
      break;
    }
  }
  // With keyframes on one side only there is nothing to compare; with none at all, `after` is
  // still -1.
  if (before < 0 || after < 0) return before < 0 ? after : before;
  const double reference = frames[on_screen].start;
  const double behind = reference - frames[static_cast<std::size_t>(before)].start;
  const double ahead = frames[static_cast<std::size_t>(after)].start - reference;
  // Distances run from the start of the frame on screen, not from `seconds`: with frames at 0, 0.5
  // and 1 and keyframes at 0 and 1, a time of 0.9 gives 0.5 both ways, so the keyframe at 0 wins.
  return ahead < behind - 1e-9 ? after : before;
}

}  // namespace kesta::testing
