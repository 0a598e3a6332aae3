/*
 * Makes the small movies for the hardening tests and probes files in a child process, so that a
 * crash or a hang there does not end the test program. Movies, damaged copies and probe reports
 * share one temporary folder. The child's findings travel back through a text file beside the
 * probed movie.
 */
#include "HardeningMovies.h"

#include <chrono>
#include <fstream>
#include <iterator>

extern "C" {
#include <libavutil/log.h>
}

#include "media/FileSource.h"
#include "media/MovieInput.h"
#include "support/MovieFolder.h"

namespace kesta::testing {
// Forked children leave by _exit, so only the test program itself removes the folder.
const std::filesystem::path& HardeningFolder() { return MovieFolder::Shared().Path(); }

// Twelve frames with a keyframe interval of 4 leave frames between the keyframes that depend on
// others. For DV only the frame count is changed.
std::filesystem::path SmallMovie(const std::string& preset) {
  TestMovieOptions options = TestMoviePreset(preset);
  if (preset != "dv") {
    options.width = 64;
    options.height = 48;
    options.frame_count = 12;
    options.keyframe_interval = 4;
  } else {
    options.frame_count = 3;
  }
  return MovieFolder::Shared().Movie("small-" + preset, options);
}

ChildProbe ProbeInChild(const std::filesystem::path& file) {
  // Each operation of the media layer gets less than the child's deadline.
  constexpr auto kOperationBudget = std::chrono::milliseconds(3000);
  std::filesystem::path report = file;
  report += ".probe";
  // Tests probe the same path repeatedly; an old report would pass for the result of a child that
  // died before writing its own.
  std::filesystem::remove(report);
  ChildProbe probe;
  const auto start = std::chrono::steady_clock::now();
  probe.Outcome = RunInChild(
      [&] {
        SetMovieOperationBudget(kOperationBudget);
        av_log_set_level(AV_LOG_QUIET);  // damaged streams make the decoders talk
        TFileSource source;
        const ProbeResult result = ProbeMovie(source, file);
        // The temporary stream is closed at the end of this statement, so the report is on disk
        // before the child exits. The reads below must keep the same order of fields.
        std::ofstream(report) << result.Analysed << ' ' << result.Opened << ' ' << result.Scheduled << ' '
                              << result.Grabbed << ' ' << source.FrameWidth() << ' ' << source.FrameHeight();
      },
      kProbeDeadline, kProbeMemoryLimitMiB);
  probe.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Without a report the stream has already failed, and the extractions leave the fields at their
  // initial values.
  std::ifstream in(report);
  in >> probe.Result.Analysed >> probe.Result.Opened >> probe.Result.Scheduled >> probe.Result.Grabbed >>
      probe.FrameWidth >> probe.FrameHeight;
  return probe;
}

// Stream buffer iterators deliver the raw bytes, whitespace included.
std::vector<char> ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& file, const std::vector<char>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace kesta::testing
