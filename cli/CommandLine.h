#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "cli/ArchiveOptions.h"
#include "cli/MovieLimitOptions.h"
#include "cli/SettingTexts.h"
#include "graphics/CaptionFont.h"

namespace kesta {

// Everything kesta-cli was asked to do.
struct CliOptions {
  std::vector<std::string> Files;
  SettingTexts Settings;
  TCaptionFont Font = FirstRunCaptionFont();
  // Frames at each movie's shown size: the default, unless a size was given
  // (--size WxH, or FrameWidth or FrameHeight through --set or --settings).
  bool MovieSize = true;
  std::filesystem::path CustomFolder;  // set with --dir: the parent of every output folder
  bool Plan = false;
  bool Json = false;
  bool Quiet = false;
  bool Open = false;
  std::int32_t Jobs = 1;  // movies indexed at a time; 0 = one per processor core
  MovieLimits Limits = kDefaultMovieLimits;  // what one movie may cost
  ArchiveOptions Archive;
};

// Parses the arguments after the program name. Returns nothing when --help or
// --version was answered on Out; throws UsageError naming the bad option or value.
std::optional<CliOptions> ParseCommandLine(const std::vector<std::string>& args, std::ostream& out);

}  // namespace kesta
