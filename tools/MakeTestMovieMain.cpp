/*
 * Turns a command line into the options of a synthetic test movie and has that movie written to a
 * file. The options start as those of a preset, and the values given on the command line then
 * replace the preset's. An option left out is recognised by its starting value, such as 0, -1 or
 * an empty string, and leaves the preset's value alone. Once the command line is parsed, the
 * outcome is one line with the file name and frame count, or an error message and exit status 1.
 */
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

#include "core/Convert.h"
#include "core/Error.h"
#include "tools/TestMovie.h"

namespace {

// "30", "25" or "30000/1001".
void ParseRate(const std::string& text, kesta::TestMovieOptions& options) {
  // Without a slash, find gives npos and substr(0, npos) is the whole text, so "30" becomes 30/1,
  // while "30000/1001" becomes 30000 and 1001.
  const auto slash = text.find('/');
  options.rate_numerator = kesta::StrToInt(text.substr(0, slash));
  options.rate_denominator = slash == std::string::npos ? 1 : kesta::StrToInt(text.substr(slash + 1));
}

// "16:9" or "4:3".
void ParseAspect(const std::string& text, kesta::TestMovieOptions& options) {
  const auto colon = text.find(':');
  // Unlike a rate, an aspect has no default for its second part, so a lone number is refused.
  if (colon == std::string::npos) throw kesta::Error("An aspect is written as width:height, e.g. 16:9");
  options.aspect_width = kesta::StrToInt(text.substr(0, colon));
  options.aspect_height = kesta::StrToInt(text.substr(colon + 1));
}

std::string PresetList() {
  std::string list;
  for (const std::string& name : kesta::TestMoviePresetNames()) {
    // The list is still empty at the first name, so the separator goes between names and not in
    // front.
    list += (list.empty() ? "" : ", ") + name;
  }
  return list;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("Writes a synthetic movie whose every frame shows its own frame number as a block code.");
  std::string preset = "avi-mpeg4";
  std::string output;
  std::string format, video_codec, four_cc, pixel_format, audio_codec, rate, x264_preset;
  // The starting values mark options that were not given. Zero is a usable number of audio streams
  // and a usable rotation, so those two start at -1; the ranges of the others exclude 0.
  int width = 0, height = 0, gop = 0, audio_streams = -1, sample_rate = 0, channels = 0, rotation = -1;
  std::string aspect;
  bool interlaced = false, hdr = false, index_at_front = false;
  std::int64_t frames = 0;
  double duration = 0;
  bool b_frames = false, no_b_frames = false;

  app.add_option("-p,--preset", preset, "Preset: " + PresetList())->capture_default_str();
  app.add_option("-o,--output", output, "Output file (default: test-movie.<preset's extension>)");
  app.add_option("-f,--format", format, "Container (FFmpeg muxer name, e.g. avi, mp4, vob, asf)");
  app.add_option("-c,--video-codec", video_codec, "Video encoder (e.g. mpeg4, libx264, mjpeg), or none");
  app.add_option("--fourcc", four_cc, "Video FourCC tag (e.g. XVID)");
  app.add_option("--pixel-format", pixel_format, "Encoder's pixel format (e.g. yuv420p, bgr24)");
  app.add_option("-W,--width", width, "Frame width in pixels")->check(CLI::Range(16, 8192));
  app.add_option("-H,--height", height, "Frame height in pixels")->check(CLI::Range(16, 8192));
  app.add_option("-r,--rate", rate, "Frame rate, e.g. 30, 25 or 30000/1001");
  app.add_option("-n,--frames", frames, "Number of frames")
      ->check(CLI::Range(std::int64_t{1}, kesta::kMaxTestFrameNumber + 1));
  app.add_option("-d,--duration", duration, "Length in seconds (instead of --frames)")->check(CLI::PositiveNumber);
  app.add_option("-g,--gop", gop, "Keyframe interval in frames")->check(CLI::Range(1, 10000));
  app.add_flag("--b-frames", b_frames, "Use B-frames where the codec has them");
  app.add_flag("--no-b-frames", no_b_frames, "Use no B-frames");
  app.add_option("--x264-preset", x264_preset, "Speed preset of the H.264 encoder (default ultrafast)");
  app.add_option("-a,--audio-codec", audio_codec, "Audio encoder (e.g. pcm_s16le, aac, mp2, libmp3lame), or none");
  app.add_option("--audio-streams", audio_streams, "Number of audio streams")->check(CLI::Range(0, 2));
  app.add_option("--sample-rate", sample_rate, "Audio sample rate in Hz")->check(CLI::Range(8000, 192000));
  app.add_option("--channels", channels, "Audio channels")->check(CLI::Range(1, 8));
  app.add_option("--rotation", rotation, "Clockwise degrees a player turns the pictures by (0, 90, 180, 270)")
      ->check(CLI::IsMember({0, 90, 180, 270}));
  app.add_option("--aspect", aspect, "Shape of the shown picture, e.g. 16:9 (stored as the sample aspect ratio)");
  app.add_flag("--interlaced", interlaced, "Interlaced pictures, the second field a frame later");
  app.add_flag("--index-at-front", index_at_front, "MP4 and MOV: the sample index before the media data");
  app.add_flag("--hdr", hdr, "HDR10 pictures (PQ, BT.2020, 10 bits; needs e.g. libx265 and yuv420p10le)");
  // The macro returns from main by itself after --help or words it cannot parse, before a movie is
  // begun.
  CLI11_PARSE(app, argc, argv);
  av_log_set_level(AV_LOG_WARNING);  // the encoders' statistics are noise here

  try {
    kesta::TestMovieOptions options = kesta::TestMoviePreset(preset);
    // An empty value keeps the preset's. The word "none" clears the field, so "--audio-codec none"
    // gives a movie without sound; a movie with neither sound nor pictures is refused later by
    // MakeTestMovie.
    const auto set = [](std::string& field, const std::string& value) {
      if (!value.empty()) {
        field = value == "none" ? "" : value;
      }
    };
    set(options.format, format);
    set(options.video_codec, video_codec);
    set(options.four_cc, four_cc);
    set(options.pixel_format, pixel_format);
    set(options.audio_codec, audio_codec);
    set(options.x264_preset, x264_preset);
    if (width > 0) options.width = width;
    if (height > 0) options.height = height;
    if (!rate.empty()) ParseRate(rate, options);
    if (frames > 0) options.frame_count = frames;
    // TestMovieOptions::Frames() prefers a duration to a frame count, so with both given the
    // duration decides.
    if (duration > 0) options.duration = duration;
    if (gop > 0) options.keyframe_interval = gop;
    if (b_frames) options.b_frames = true;
    // This comes second, so --no-b-frames wins when both flags are given.
    if (no_b_frames) options.b_frames = false;
    if (audio_streams >= 0) options.audio_streams = audio_streams;
    if (sample_rate > 0) options.sample_rate = sample_rate;
    if (channels > 0) options.channels = channels;
    if (rotation >= 0) options.rotation = rotation;
    if (!aspect.empty()) ParseAspect(aspect, options);
    if (interlaced) options.interlaced = true;
    if (hdr) options.hdr = true;
    if (index_at_front) options.index_at_front = true;
    // The extension is the preset's, so --format alone changes the container but not the default
    // name.
    const std::filesystem::path file = output.empty() ? "test-movie." + options.extension : output;
    kesta::MakeTestMovie(file, options);
    // Frames() is asked instead of frame_count, because a duration may have set the number.
    std::printf("%s: %lld frames\n", file.string().c_str(), static_cast<long long>(options.Frames()));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
