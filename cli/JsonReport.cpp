#include "cli/JsonReport.h"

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
  return facts;
}

nlohmann::ordered_json Schedule(const FileOutcome& outcome) {
  return {
      {"FirstFrame", outcome.Schedule.FirstFrame()},
      {"FrameTotal", outcome.FrameTotal},
      {"CaptureStep", outcome.CaptureStep},
      {"positions", outcome.Positions},
  };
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
  return report;
}

}  // namespace kesta
