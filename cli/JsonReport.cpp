#include "cli/JsonReport.h"

#include <cmath>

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
  facts["MovieFrameRate"] = std::round(rate.Value() * 1000) / 1000;
  facts["MovieFrameCount"] = source.Facts().MovieFrameCount;
  return facts;
}

nlohmann::ordered_json Schedule(const FileOutcome& outcome) {
  nlohmann::ordered_json frames = nlohmann::ordered_json::array();
  nlohmann::ordered_json times = nlohmann::ordered_json::array();
  for (const ShownFrame& frame : outcome.Frames) {
    frames.push_back(frame.index);
    times.push_back(std::round(frame.start * 1000) / 1000);
  }
  nlohmann::ordered_json schedule = {
      {"FirstFrame", outcome.Schedule.FirstFrame()},
      {"FrameTotal", outcome.FrameTotal},
      {"CaptureStep", outcome.CaptureStep},
      {"fell_back", outcome.FellBack},
      {"positions", outcome.Positions},
      {"frames", frames},
      {"times", times},
  };
  // Only a run that skips blank frames says which captures moved, so other reports stay as they were.
  if (outcome.SkipBlankFrames) {
    nlohmann::ordered_json moved = nlohmann::ordered_json::array();
    for (const MovedCapture& capture : outcome.Moved) {
      moved.push_back({{"capture", capture.Capture},
                       {"blank_frame", capture.Blank.index},
                       {"blank_time", std::round(capture.Blank.start * 1000) / 1000}});
    }
    schedule["moved"] = moved;
  }
  return schedule;
}

nlohmann::ordered_json Output(const FileOutcome& outcome) {
  nlohmann::ordered_json files = nlohmann::ordered_json::array();
  for (const auto& file : outcome.FilesWritten) files.push_back(file.string());
  return {
      {"folder", outcome.OutputFolder.string()},
      {"result", outcome.ResultPath.string()},
      {"files", files},
  };
}

}  // namespace

nlohmann::ordered_json FileReport(const FileOutcome& outcome, const TFileSource& source) {
  nlohmann::ordered_json report;
  report["file"] = outcome.File;
  report["facts"] = outcome.Analysed ? Facts(source) : nlohmann::ordered_json();
  report["schedule"] = outcome.Scheduled ? Schedule(outcome) : nlohmann::ordered_json();
  // A failed file has no result; an interrupted one has the result of the frames done.
  const bool has_output = !outcome.OutputFolder.empty() && (outcome.Error.empty() || outcome.Interrupted);
  report["output"] = has_output ? Output(outcome) : nlohmann::ordered_json();
  report["error"] = outcome.Error.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(outcome.Error);
  report["warning"] = outcome.Warning.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(outcome.Warning);
  return report;
}

}  // namespace kesta
