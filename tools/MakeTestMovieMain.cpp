#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

#include "core/Convert.h"
#include "tools/TestMovie.h"

namespace {

// "30", "25" or "30000/1001".
void ParseRate(const std::string& text, kesta::TestMovieOptions& options) {
  const auto slash = text.find('/');
  options.rateNumerator = kesta::StrToInt(text.substr(0, slash));
  options.rateDenominator = slash == std::string::npos ? 1 : kesta::StrToInt(text.substr(slash + 1));
}

std::string PresetList() {
  std::string list;
  for (const std::string& name : kesta::TestMoviePresetNames()) {
    list += (list.empty() ? "" : ", ") + name;
  }
  return list;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("Writes a synthetic movie whose every frame shows its own frame number as a block code.");
  std::string preset = "avi-mpeg4";
  std::string output;
  std::string format, videoCodec, fourCC, pixelFormat, audioCodec, rate, x264Preset;
  int width = 0, height = 0, gop = 0, audioStreams = -1, sampleRate = 0, channels = 0;
  std::int64_t frames = 0;
  double duration = 0;
  bool bFrames = false, noBFrames = false;

  app.add_option("-p,--preset", preset, "Preset: " + PresetList())->capture_default_str();
  app.add_option("-o,--output", output, "Output file (default: test-movie.<preset's extension>)");
  app.add_option("-f,--format", format, "Container (FFmpeg muxer name, e.g. avi, mp4, vob, asf)");
  app.add_option("-c,--video-codec", videoCodec, "Video encoder (e.g. mpeg4, libx264, mjpeg), or none");
  app.add_option("--fourcc", fourCC, "Video FourCC tag (e.g. XVID)");
  app.add_option("--pixel-format", pixelFormat, "Encoder's pixel format (e.g. yuv420p, bgr24)");
  app.add_option("-W,--width", width, "Frame width in pixels")->check(CLI::Range(16, 8192));
  app.add_option("-H,--height", height, "Frame height in pixels")->check(CLI::Range(16, 8192));
  app.add_option("-r,--rate", rate, "Frame rate, e.g. 30, 25 or 30000/1001");
  app.add_option("-n,--frames", frames, "Number of frames")
      ->check(CLI::Range(std::int64_t{1}, kesta::kMaxTestFrameNumber + 1));
  app.add_option("-d,--duration", duration, "Length in seconds (instead of --frames)")->check(CLI::PositiveNumber);
  app.add_option("-g,--gop", gop, "Keyframe interval in frames")->check(CLI::Range(1, 10000));
  app.add_flag("--b-frames", bFrames, "Use B-frames where the codec has them");
  app.add_flag("--no-b-frames", noBFrames, "Use no B-frames");
  app.add_option("--x264-preset", x264Preset, "Speed preset of the H.264 encoder (default ultrafast)");
  app.add_option("-a,--audio-codec", audioCodec, "Audio encoder (e.g. pcm_s16le, aac, mp2, libmp3lame), or none");
  app.add_option("--audio-streams", audioStreams, "Number of audio streams")->check(CLI::Range(0, 2));
  app.add_option("--sample-rate", sampleRate, "Audio sample rate in Hz")->check(CLI::Range(8000, 192000));
  app.add_option("--channels", channels, "Audio channels")->check(CLI::Range(1, 8));
  CLI11_PARSE(app, argc, argv);
  av_log_set_level(AV_LOG_WARNING);  // the encoders' statistics are noise here

  try {
    kesta::TestMovieOptions options = kesta::TestMoviePreset(preset);
    const auto set = [](std::string& field, const std::string& value) {
      if (!value.empty()) {
        field = value == "none" ? "" : value;
      }
    };
    set(options.format, format);
    set(options.videoCodec, videoCodec);
    set(options.fourCC, fourCC);
    set(options.pixelFormat, pixelFormat);
    set(options.audioCodec, audioCodec);
    set(options.x264Preset, x264Preset);
    if (width > 0) options.width = width;
    if (height > 0) options.height = height;
    if (!rate.empty()) ParseRate(rate, options);
    if (frames > 0) options.frameCount = frames;
    if (duration > 0) options.duration = duration;
    if (gop > 0) options.keyframeInterval = gop;
    if (bFrames) options.bFrames = true;
    if (noBFrames) options.bFrames = false;
    if (audioStreams >= 0) options.audioStreams = audioStreams;
    if (sampleRate > 0) options.sampleRate = sampleRate;
    if (channels > 0) options.channels = channels;
    const std::filesystem::path file = output.empty() ? "test-movie." + options.extension : output;
    kesta::MakeTestMovie(file, options);
    std::printf("%s: %lld frames\n", file.string().c_str(), static_cast<long long>(options.Frames()));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
