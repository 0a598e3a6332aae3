/*
 * Builds the option sets for test movies from a table that pairs each preset name with a function.
 * A lookup walks the table, calls the matching function and returns a fresh TestMovieOptions by
 * value, so a caller can change its copy without touching the preset. Each function starts from
 * the defaults of TestMovieOptions through Movie, directly or by way of AudioOnly, may pass the
 * result through a helper for size or length, and then overrides single fields.
 */
#include <functional>
#include <utility>

#include "core/Error.h"
#include "tools/TestMovie.h"

namespace kesta {
namespace {

// An empty codec name leaves that stream out. Fields not set here keep their defaults, so a plain
// video preset is 320 x 240 with 90 frames at 30 a second, which is three seconds.
TestMovieOptions Movie(std::string format, std::string extension, std::string video_codec, std::string audio_codec) {
  TestMovieOptions o;
  o.format = std::move(format);
  o.extension = std::move(extension);
  o.video_codec = std::move(video_codec);
  o.audio_codec = std::move(audio_codec);
  return o;
}

TestMovieOptions AudioOnly(std::string format, std::string extension, std::string audio_codec) {
  return Movie(std::move(format), std::move(extension), "", std::move(audio_codec));
}

// 160 x 120, two seconds at 30 frames a second.
TestMovieOptions Small(TestMovieOptions o) {
  // These fields are overwritten whatever they held, so a preset that wants another size or length
  // must set it after this call.
  o.width = 160;
  o.height = 120;
  o.frame_count = 60;
  return o;
}

// One second of television at 25 frames a second, a keyframe every 12 frames.
TestMovieOptions OneSecondAt25(TestMovieOptions o) {
  // The denominator keeps its default of 1, so 25 frames at 25 / 1 last one second. The picture
  // size is left to the preset.
  o.rate_numerator = 25;
  o.frame_count = 25;
  o.keyframe_interval = 12;
  return o;
}

// The order here is the order TestMoviePresetNames returns. Names must be unique, because the
// lookup stops at the first match.
const std::pair<const char*, std::function<TestMovieOptions()>> kPresets[] = {
    {"avi-mpeg4",
     [] {
       TestMovieOptions o = Movie("avi", "avi", "mpeg4", "pcm_s16le");
       o.four_cc = "XVID";
       return o;
     }},
    {"avi-mjpeg", [] { return Movie("avi", "avi", "mjpeg", "pcm_s16le"); }},
    {"avi-raw",
     [] {
       // Uncompressed BGR rows, which AVI tags with FourCC 0 (BI_RGB).
       TestMovieOptions o = Movie("avi", "avi", "rawvideo", "pcm_s16le");
       o.pixel_format = "bgr24";
       return o;
     }},
    {"mpg",
     [] {
       TestMovieOptions o = Movie("vob", "mpg", "mpeg2video", "mp2");
       o.keyframe_interval = 15;
       o.b_frames = true;
       return o;
     }},
    {"mp4",
     [] {
       TestMovieOptions o = Movie("mp4", "mp4", "libx264", "aac");
       o.b_frames = true;
       return o;
     }},
    {"mov",
     [] {
       TestMovieOptions o = Movie("mov", "mov", "libx264", "aac");
       o.b_frames = true;
       return o;
     }},
    {"wmv", [] { return Movie("asf", "wmv", "wmv2", "wmav2"); }},
    {"dv",
     [] {
       // The DV encoder takes only the sizes and rates of the DV standard: PAL is 720x576 at 25 fps, 4:2:0.
       TestMovieOptions o = Movie("dv", "dv", "dvvideo", "pcm_s16le");
       o.width = 720;
       o.height = 576;
       o.rate_numerator = 25;
       // 50 frames at 25 a second last two seconds.
       o.frame_count = 50;
       // DV codes each frame on its own, so every frame is a keyframe.
       o.keyframe_interval = 1;
       o.pixel_format = "yuv420p";
       o.sample_rate = 48000;
       return o;
     }},
    {"wav", [] { return AudioOnly("wav", "wav", "pcm_s16le"); }},
    {"mp3", [] { return AudioOnly("mp3", "mp3", "libmp3lame"); }},
    {"jpg",
     [] {
       TestMovieOptions o = Movie("image2", "jpg", "mjpeg", "");
       o.frame_count = 1;
       return o;
     }},
    {"two-audio",
     [] {
       TestMovieOptions o = Movie("avi", "avi", "mpeg4", "libmp3lame");
       o.four_cc = "XVID";
       o.audio_streams = 2;
       return o;
     }},
    // Today's movies: small and short, so that the slower encoders stay quick.
    {"mkv-hevc",
     [] {
       TestMovieOptions o = Small(Movie("matroska", "mkv", "libx265", "flac"));
       o.b_frames = true;
       return o;
     }},
    {"webm-vp9",
     [] {
       TestMovieOptions o = Small(Movie("webm", "webm", "libvpx-vp9", "libopus"));
       // Opus takes 48000 Hz but not the default of 44100.
       o.sample_rate = 48000;
       return o;
     }},
    {"mp4-av1", [] { return Small(Movie("mp4", "mp4", "libaom-av1", "aac")); }},
    {"ts",
     [] {
       TestMovieOptions o = Small(Movie("mpegts", "ts", "libx264", "aac"));
       o.b_frames = true;
       return o;
     }},
    {"ogv", [] { return Small(Movie("ogg", "ogv", "libtheora", "")); }},
    {"flv", [] { return Small(Movie("flv", "flv", "flv", "libmp3lame")); }},
    {"phone",
     [] {
       // Filmed upright: stored on its side, turned a quarter clockwise when shown.
       TestMovieOptions o = Small(Movie("mp4", "mp4", "libx264", "aac"));
       // The stored 160 x 120 picture is shown as 120 x 160.
       o.rotation = 90;
       return o;
     }},
    {"dvd-wide",
     [] {
       TestMovieOptions o = OneSecondAt25(Movie("vob", "vob", "mpeg2video", "mp2"));
       o.width = 720;
       o.height = 576;
       // 720 x 576 is 5:4, so showing it as 16:9 needs pixels of 64:45, which is 16/9 divided by
       // 5/4.
       o.aspect_width = 16;
       o.aspect_height = 9;
       o.sample_rate = 48000;
       return o;
     }},
    {"interlaced",
     [] {
       TestMovieOptions o = OneSecondAt25(Movie("vob", "vob", "mpeg2video", ""));
       o.interlaced = true;
       return o;
     }},
    {"mp4-vfr",
     [] {
       TestMovieOptions o = Small(Movie("mp4", "mp4", "libx265", ""));
       // Frame 60 would start at (60 + 30) / (2 x 30), so this movie lasts 1.5 seconds instead of
       // the two that Small gives at a steady rate.
       o.variable_rate = true;
       return o;
     }},
    {"hdr",
     [] {
       TestMovieOptions o = Small(Movie("matroska", "mkv", "libx265", ""));
       // Ten bits must be asked for by name, since an empty format takes the encoder's first.
       o.pixel_format = "yuv420p10le";
       o.hdr = true;
       return o;
     }},
};

}  // namespace

TestMovieOptions TestMoviePreset(std::string_view name) {
  for (const auto& [preset_name, make] : kPresets) {
    if (name == preset_name) {
      return make();
    }
  }
  throw Error("No test movie preset named '" + std::string(name) + "'");
}

std::vector<std::string> TestMoviePresetNames() {
  std::vector<std::string> names;
  for (const auto& preset : kPresets) {
    names.emplace_back(preset.first);
  }
  return names;
}

}  // namespace kesta
