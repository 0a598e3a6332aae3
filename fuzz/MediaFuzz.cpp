// Feeds arbitrary bytes to the media source as a movie dropped on Kesta:
// analysis, opening and grabbing the first, middle and last scheduled frames.
// Grabbing them all would spend a run's time converting the same huge
// claimed frame a hundred times rather than finding new paths.
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

#include "media/FileSource.h"
#include "media/MediaDetector.h"
#include "media/MovieInput.h"
#include "tools/MovieProbe.h"

namespace {

// The media layer opens files by name, so each input goes through a file in
// the temporary folder, named once per process.
const std::filesystem::path& InputFile() {
  static const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("kesta_media_fuzz_" + std::to_string(::getpid()));
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A grab that takes longer than this on a few KiB is a hang worth reporting,
  // not a budget to wait for; libFuzzer's own -timeout catches the rest.
  kesta::SetMovieOperationBudget(std::chrono::milliseconds(2000));
  av_log_set_level(AV_LOG_QUIET);  // damaged input makes the demuxers and decoders talk
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
  {
    std::ofstream out(InputFile(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(input), static_cast<std::streamsize>(size));
  }
  // One decoder thread, as the confined decoders run: frame threads would each
  // hold pictures of a claimed huge size, and their sum is no fault of the input.
  kesta::TFileSource source(kesta::FFmpegDetectors(1));
  kesta::ProbeMovie(source, InputFile(), 3);
  std::error_code ignored;  // libFuzzer ends without exit handlers, so each input cleans up after itself
  std::filesystem::remove(InputFile(), ignored);
  return 0;
}
