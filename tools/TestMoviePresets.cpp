#include <functional>
#include <utility>

#include "core/Error.h"
#include "tools/TestMovie.h"

namespace kesta {
namespace {

TestMovieOptions Movie(std::string format, std::string extension, std::string videoCodec, std::string audioCodec) {
  TestMovieOptions o;
  o.format = std::move(format);
  o.extension = std::move(extension);
  o.videoCodec = std::move(videoCodec);
  o.audioCodec = std::move(audioCodec);
  return o;
}

TestMovieOptions AudioOnly(std::string format, std::string extension, std::string audioCodec) {
  return Movie(std::move(format), std::move(extension), "", std::move(audioCodec));
}

const std::pair<const char*, std::function<TestMovieOptions()>> kPresets[] = {
    {"avi-mpeg4",
     [] {
       TestMovieOptions o = Movie("avi", "avi", "mpeg4", "pcm_s16le");
       o.fourCC = "XVID";
       return o;
     }},
    {"avi-mjpeg", [] { return Movie("avi", "avi", "mjpeg", "pcm_s16le"); }},
    {"avi-raw",
     [] {
       // Uncompressed BGR rows, which AVI tags with FourCC 0 (BI_RGB).
       TestMovieOptions o = Movie("avi", "avi", "rawvideo", "pcm_s16le");
       o.pixelFormat = "bgr24";
       return o;
     }},
    {"mpg",
     [] {
       TestMovieOptions o = Movie("vob", "mpg", "mpeg2video", "mp2");
       o.keyframeInterval = 15;
       o.bFrames = true;
       return o;
     }},
    {"mp4",
     [] {
       TestMovieOptions o = Movie("mp4", "mp4", "libx264", "aac");
       o.bFrames = true;
       return o;
     }},
    {"mov",
     [] {
       TestMovieOptions o = Movie("mov", "mov", "libx264", "aac");
       o.bFrames = true;
       return o;
     }},
    {"wmv", [] { return Movie("asf", "wmv", "wmv2", "wmav2"); }},
    {"dv",
     [] {
       // The DV encoder takes only the sizes and rates of the DV standard: PAL is 720x576 at 25 fps, 4:2:0.
       TestMovieOptions o = Movie("dv", "dv", "dvvideo", "pcm_s16le");
       o.width = 720;
       o.height = 576;
       o.rateNumerator = 25;
       o.frameCount = 50;
       o.keyframeInterval = 1;
       o.pixelFormat = "yuv420p";
       o.sampleRate = 48000;
       return o;
     }},
    {"wav", [] { return AudioOnly("wav", "wav", "pcm_s16le"); }},
    {"mp3", [] { return AudioOnly("mp3", "mp3", "libmp3lame"); }},
    {"jpg",
     [] {
       TestMovieOptions o = Movie("image2", "jpg", "mjpeg", "");
       o.frameCount = 1;
       return o;
     }},
    {"two-audio",
     [] {
       TestMovieOptions o = Movie("avi", "avi", "mpeg4", "libmp3lame");
       o.fourCC = "XVID";
       o.audioStreams = 2;
       return o;
     }},
};

}  // namespace

TestMovieOptions TestMoviePreset(std::string_view name) {
  for (const auto& [presetName, make] : kPresets) {
    if (name == presetName) {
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
