#include "cli/JsonReport.h"

#include <cmath>
#include <optional>

#include "cli/JsonPath.h"
#include "media/FileSource.h"

namespace kesta {
namespace {

nlohmann::ordered_json Facts(const TFileSource& source) {
  const TFileInfo& info = source.FileInfo();
  nlohmann::ordered_json facts;
  ForEachFactText(source.Facts(), [&facts](const char* name, const std::string& text) { facts[name] = text; });
  facts["StreamKinds"] = info.StreamKinds();
  facts["FileType"] = info.FileType();
  facts["FrameCount"] = info.FrameCount();
  facts["DurationInSeconds"] = info.DurationInSeconds();
  facts["Width"] = info.Width();
  facts["Height"] = info.Height();
  facts["DisplayWidth"] = info.DisplayWidth();
  facts["DisplayHeight"] = info.DisplayHeight();
  const MovieRate& rate = source.Facts().MovieFrameRate;
  // Rounded to three decimals: 30000/1001, about 29.97003, becomes 29970 after scaling and is
  // reported as 29.97.
  facts["MovieFrameRate"] = std::round(rate.Value() * 1000) / 1000;
  facts["MovieFrameCount"] = source.Facts().MovieFrameCount;
  return facts;
}

// Rounds to milliseconds, so 2.0416667 becomes 2.042. Returning a JSON value lets callers choose
// between this and null in one expression.
nlohmann::ordered_json Seconds(double seconds) { return std::round(seconds * 1000) / 1000; }

nlohmann::ordered_json Schedule(const FileOutcome& outcome) {
  nlohmann::ordered_json positions = nlohmann::ordered_json::array();
  nlohmann::ordered_json frames = nlohmann::ordered_json::array();
  nlohmann::ordered_json times = nlohmann::ordered_json::array();
  for (const CaptureRecord& capture : outcome.Captures) {
    positions.push_back(capture.Position);
    // A plan names the frames it would capture; a run the frames its pictures
    // show, or null where the source could not tell.
    const std::optional<ShownFrame> frame = outcome.PlanOnly ? std::optional(capture.Planned) : capture.Captured;
    frames.push_back(frame ? nlohmann::ordered_json(frame->index) : nlohmann::ordered_json());
    times.push_back(frame ? Seconds(frame->start) : nlohmann::ordered_json());
  }
  nlohmann::ordered_json not_captured = nlohmann::ordered_json::array();
  for (const CaptureRecord& capture : outcome.Captures) {
    if (!capture.NotCaptured.empty()) not_captured.push_back({{"capture", capture.Capture}, {"reason", capture.NotCaptured}});
  }
  // The lists name the captures kept, in order; "planned" counts the captures
  // of the schedule, "pictures" the distinct pictures written.
  nlohmann::ordered_json schedule = {
      {"FirstFrame", outcome.Schedule.FirstFrame()},
      {"FrameTotal", outcome.FrameTotal},
      {"CaptureStep", outcome.CaptureStep},
      {"fell_back", outcome.FellBack},
      {"quick", outcome.QuickLook},
      {"planned", outcome.FrameTotal},
      {"pictures", outcome.PicturesCaptured},
      {"repeats_left_out", outcome.RepeatsLeftOut},
      {"stayed_blank", outcome.StayedBlank},
      {"blank_left_out", outcome.BlankLeftOut},
      {"not_captured", not_captured},
      {"positions", positions},
      {"frames", frames},
      {"times", times},
  };
  // Only a run that skips blank frames says which captures moved, so other reports stay as they were.
  if (outcome.SkipBlankFrames) {
    nlohmann::ordered_json moved = nlohmann::ordered_json::array();
    for (const CaptureRecord& capture : outcome.Captures) {
      if (!capture.MovedFrom) continue;
      moved.push_back({{"capture", capture.Capture},
                       {"blank_frame", capture.MovedFrom->index},
                       {"blank_time", Seconds(capture.MovedFrom->start)}});
    }
    schedule["moved"] = moved;
    nlohmann::ordered_json kept = nlohmann::ordered_json::array();
    for (const CaptureRecord& capture : outcome.Captures) {
      if (capture.BlankKept) kept.push_back(capture.Capture);
    }
    schedule["blank_kept"] = kept;
  }
  return schedule;
}

nlohmann::ordered_json Output(const FileOutcome& outcome) {
  nlohmann::ordered_json files = nlohmann::ordered_json::array();
  for (const auto& file : outcome.FilesWritten) files.push_back(file.string());
  nlohmann::ordered_json failures = nlohmann::ordered_json::array();
  for (const WriteFailure& failure : outcome.WriteFailures) {
    failures.push_back({{"path", failure.Path.string()}, {"reason", failure.Reason}});
  }
  nlohmann::ordered_json output = nlohmann::ordered_json::object();
  const auto put_or_null = [&output](const char* key, const std::filesystem::path& path) {
    if (path.empty()) {
      output[key] = nullptr;
    } else {
      PutPath(output, key, path);
    }
  };
  PutPath(output, "folder", outcome.OutputFolder);
  put_or_null("result", outcome.ResultPath);
  output["files"] = files;
  output["failures"] = failures;
  put_or_null("stopped_folder", outcome.StoppedFolder);
  return output;
}

// What became of the file in one word; a movie with a warning keeps its result and is done.
std::string_view StatusOf(const FileOutcome& outcome) {
  if (outcome.PlanOnly) return "planned";
  if (outcome.Interrupted || outcome.Stopped) return "stopped";
  if (!outcome.Error.empty()) return "failed";
  return outcome.Warning.empty() ? "done" : "done with a warning";
}

}  // namespace

nlohmann::ordered_json FileReport(const FileOutcome& outcome, const TFileSource& source) {
  nlohmann::ordered_json report;
  PutPath(report, "file", outcome.File);
  report["facts"] = outcome.Analysed ? Facts(source) : nlohmann::ordered_json();
  report["schedule"] = outcome.Scheduled ? Schedule(outcome) : nlohmann::ordered_json();
  // A plan and a file that failed before its output folder was made have no output; a
  // stopped or failed run's pages are in the folder its "stopped_folder" names.
  report["output"] = outcome.OutputFolder.empty() ? nlohmann::ordered_json() : Output(outcome);
  report["error"] = outcome.Error.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(outcome.Error);
  report["warning"] = outcome.Warning.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(outcome.Warning);
  report["status"] = StatusOf(outcome);
  return report;
}

}  // namespace kesta
