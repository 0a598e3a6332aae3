// Feeds arbitrary arguments to kesta-cli's option parser and arbitrary bytes
// to its settings-file reader: sizes, counts, colours and KEY=VALUE lines.
// Input: a selector byte, then the bytes. Selector bit 0 clear: the bytes are
// arguments separated by NUL bytes; set: they are a settings file read with
// --settings.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/SettingsFile.h"
#include "core/Error.h"

namespace {

const std::filesystem::path& SettingsFile() {
  static const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("kesta_settings_fuzz_" + std::to_string(::getpid()));
  return file;
}

std::vector<std::string> Arguments(const char* bytes, std::size_t size) {
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (bytes[i] == '\0') {
      args.emplace_back();
    } else {
      args.back() += bytes[i];
    }
  }
  return args;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
  if (size < 1) return 0;
  const char* bytes = reinterpret_cast<const char*>(input + 1);
  std::vector<std::string> args;
  if (input[0] & 1) {
    std::ofstream(SettingsFile(), std::ios::binary | std::ios::trunc).write(bytes, static_cast<std::streamsize>(size - 1));
    args = {"--settings", SettingsFile().string(), "movie.avi"};
  } else {
    args = Arguments(bytes, size - 1);
  }
  std::ostringstream out;
  try {
    kesta::ParseCommandLine(args, out);
  } catch (const kesta::Error&) {
    // A bad option or value is a usage error with its message; that is the sound outcome.
  }
  std::error_code ignored;  // libFuzzer ends without exit handlers, so each input cleans up after itself
  std::filesystem::remove(SettingsFile(), ignored);
  return 0;
}
