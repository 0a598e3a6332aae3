#include "cli/JsonReport.h"

#include "media/FileSource.h"

namespace kesta {
namespace {

nlohmann::json Facts(const TFileSource& source) {
  const TFileInfo& info = source.FileInfo();
  return {
      {"FrameSizeText", source.FrameSizeText()},
      {"LengthText", source.LengthText()},
      {"FrameCountText", source.FrameCountText()},
      {"FrameRateText", source.FrameRateText()},
      {"CodecText", source.CodecText()},
      {"AudioFormatText", source.AudioFormatText()},
      {"AudioBitRateText", source.AudioBitRateText()},
      {"SampleRateText", source.SampleRateText()},
      {"ChannelsText", source.ChannelsText()},
      {"StreamKinds", info.StreamKinds()},
      {"FileType", info.FileType()},
      {"FrameCount", info.FrameCount()},
      {"DurationInSeconds", info.DurationInSeconds()},
      {"Width", info.Width()},
      {"Height", info.Height()},
  };
}

nlohmann::json Schedule(const FileOutcome& outcome) {
  return {
      {"FirstFrame", outcome.Schedule.FirstFrame()},
      {"FrameTotal", outcome.FrameTotal},
      {"CaptureStep", outcome.CaptureStep},
      {"positions", outcome.Positions},
  };
}

nlohmann::json Output(const FileOutcome& outcome) {
  nlohmann::json files = nlohmann::json::array();
  for (const auto& file : outcome.FilesWritten) files.push_back(file.string());
  return {
      {"folder", outcome.OutputFolder.string()},
      {"result", outcome.ResultPath.string()},
      {"files", files},
  };
}

}  // namespace

nlohmann::json FileReport(const FileOutcome& outcome, const TFileSource& source) {
  nlohmann::json report;
  report["file"] = outcome.File;
  report["facts"] = outcome.Analysed ? Facts(source) : nlohmann::json();
  report["schedule"] = outcome.Scheduled ? Schedule(outcome) : nlohmann::json();
  report["output"] = outcome.OutputFolder.empty() ? nlohmann::json() : Output(outcome);
  report["error"] = outcome.Error.empty() ? nlohmann::json() : nlohmann::json(outcome.Error);
  return report;
}

}  // namespace kesta
