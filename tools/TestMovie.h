#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/Bitmap32.h"

namespace kesta {

// What MakeTestMovie writes. Codec and format names are FFmpeg's encoder and muxer names.
struct TestMovieOptions {
  std::string format;                // muxer name; empty: chosen from the file's extension
  std::string extension = "avi";     // the usual extension of the file, without the dot
  std::string video_codec = "mpeg4";  // empty: no video stream
  std::string four_cc;                // four characters written as the video tag; empty: the muxer's default
  std::string pixel_format;           // empty: the encoder's first
  std::int32_t width = 320;
  std::int32_t height = 240;
  std::int32_t rate_numerator = 30;  // frames per second as numerator / denominator
  std::int32_t rate_denominator = 1;
  std::int64_t frame_count = 90;
  std::optional<double> duration;      // seconds; when set, the frame count is duration x rate
  std::int32_t keyframe_interval = 30;  // GOP length in frames
  bool b_frames = false;                // two B-frames between references where the codec has them
  std::string x264_preset = "ultrafast";
  std::string audio_codec = "pcm_s16le";  // empty: no audio
  std::int32_t audio_streams = 1;         // 0, 1 or 2
  std::vector<std::string> audio_languages;  // ISO 639-2 code of each audio stream in turn; none: not named
  std::int32_t sample_rate = 44100;
  std::int32_t channels = 2;
  std::int64_t audio_bit_rate = 128000;  // for compressed audio
  // Clockwise degrees (0, 90, 180, 270) a player turns the stored pictures by,
  // written as the stream's display matrix. Width and height are the stored
  // size; the pictures are drawn upright as shown.
  std::int32_t rotation = 0;
  // Shape of the shown picture, e.g. 16:9, written as the sample aspect ratio; 0: square pixels.
  std::int32_t aspect_width = 0;
  std::int32_t aspect_height = 0;
  bool interlaced = false;  // flagged interlaced, top field first, the second field a frame later
  bool hdr = false;         // HDR10: 10 bits, BT.2020, PQ, ordinary white at 203 nits (needs a 10-bit encoder)
  // MP4 and MOV: the sample index is written before the media data, so a file
  // cut short still opens and claims its whole length.
  bool index_at_front = false;
  // Frames alternately last half a frame and a whole frame of the rate (see FrameStart).
  bool variable_rate = false;
  // Frames first .. end - 1 show one flat colour (video-range luma, neutral
  // chroma) instead of the test picture, so they carry no frame code: black
  // fades, white flashes and one-colour title cards.
  struct FlatStretch {
    std::int64_t first = 0;
    std::int64_t end = 0;
    std::uint8_t luma = 16;
  };
  std::vector<FlatStretch> flat_stretches;

  // Frames written: duration x rate rounded when a duration is set, otherwise frame_count.
  std::int64_t Frames() const;
  // Length in seconds: the start of the frame after the last.
  double Seconds() const;
  // Seconds from the start at which frame n begins: n / rate, or with a
  // variable rate (n + n / 2) / (2 x rate), so frames last 1/2, 1, 1/2, 1, ... frames.
  double FrameStart(std::int64_t frame) const;
};

// The largest frame number the frame code carries (2^20 - 1).
inline constexpr std::int64_t kMaxTestFrameNumber = (std::int64_t{1} << 20) - 1;

// Writes a movie with FFmpeg's encoders and muxers. Frame n shows the code of n (see ReadFrameNumber)
// over moving content; audio streams carry a tone. Throws kesta::Error with FFmpeg's text on failure
// and leaves no partial file behind.
void MakeTestMovie(const std::filesystem::path& file, const TestMovieOptions& options);

// Named presets: "avi-mpeg4", "avi-mjpeg", "avi-raw", "mpg", "mp4", "mov", "wmv", "dv", "wav", "mp3",
// "jpg", "two-audio", and today's movies: "mkv-hevc", "webm-vp9", "mp4-av1", "ts", "ogv", "flv",
// "phone" (turned a quarter), "dvd-wide" (16:9 in 720 x 576), "interlaced", "hdr", "mp4-vfr".
// Throws kesta::Error for an unknown name.
TestMovieOptions TestMoviePreset(std::string_view name);
std::vector<std::string> TestMoviePresetNames();

// The picture of frame n at the given size, as MakeTestMovie draws it before encoding.
Bitmap32 TestFramePicture(std::int64_t frame, std::int32_t width, std::int32_t height);

// The frame number a picture carries, or -1 when there is no readable code or it fails its check.
// Reads pictures at any size (the code lies at fixed fractions of the frame, so resampling and
// stretching keep it), after lossy compression, chroma subsampling and JPEG re-encoding.
std::int64_t ReadFrameNumber(const Bitmap32& picture);

}  // namespace kesta
