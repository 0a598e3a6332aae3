/*
 * Stands in for the media detector in tests, either wholly from a script or by wrapping the FFmpeg
 * detector. The scripted kind answers from plain values and never opens a movie or gives a
 * picture; its per-stream answers follow the index last selected. The wrapping kind passes calls
 * on to a detector it owns, so a subclass overrides just the call it wants to disturb, as the one
 * with failing grabs does. The free functions at the end build what a script needs: a factory of
 * scripted detectors, and video and audio media types with filled-in format blocks.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "media/MediaDetector.h"

namespace kesta::testing {

// A media detector that reports scripted streams, to check the analysis on
// exact format blocks.
struct ScriptedStream {
  // An empty length or media type is handed on as it is, so a test can script a stream that cannot
  // tell one of them.
  std::optional<double> length;
  std::optional<TAMMediaType> media_type;
};

struct DetectorScript {
  bool opens = true;
  // When false, OutputStreams gives no value, which differs from the count of 0 that an empty
  // stream list gives.
  bool count_readable = true;
  std::vector<ScriptedStream> streams;
  std::optional<std::int32_t> main_video = std::nullopt;    // empty: left to the first video stream
  std::optional<std::int64_t> frame_count = std::nullopt;  // pictures counted; empty: the container's claims stand
};

class FakeMediaDetector final : public TMediaDetector {
public:
  // display_size: the shown size of every video stream.
  explicit FakeMediaDetector(DetectorScript script, std::optional<PictureSize> display_size = {})
      : script_(std::move(script)), display_size_(display_size) {}

  bool SetFilename(const std::filesystem::path&) override { return script_.opens; }
  std::optional<std::int32_t> OutputStreams() override {
    if (!script_.count_readable) return std::nullopt;
    return static_cast<std::int32_t>(script_.streams.size());
  }
  // The index is not checked here. One outside the script, a negative one included since it turns
  // into a huge unsigned value, makes the next per-stream call throw std::out_of_range from at().
  void SetCurrentStream(std::int32_t index) override { current_ = static_cast<std::size_t>(index); }
  std::optional<double> StreamLength() override { return script_.streams.at(current_).length; }
  std::optional<TAMMediaType> StreamMediaType() override { return script_.streams.at(current_).media_type; }
  std::optional<PictureSize> StreamDisplaySize() override {
    // A reference avoids copying the format block; it stays valid because the script does not
    // change during the call.
    const std::optional<TAMMediaType>& type = script_.streams.at(current_).media_type;
    if (!type || type->majortype != MEDIATYPE_Video) return std::nullopt;
    return display_size_;
  }
  bool GetBitmapBits(double, std::int32_t, std::int32_t, Bitmap32&) override { return false; }
  std::optional<std::int32_t> MainVideoStream() override { return script_.main_video; }
  std::optional<std::int64_t> VideoFrameCount() override { return script_.frame_count; }

private:
  DetectorScript script_;
  std::optional<PictureSize> display_size_;
  // Stream 0 answers until another is selected.
  std::size_t current_ = 0;
};

// The FFmpeg detector behind every call, for a test detector to change one of them.
class ForwardingDetector : public TMediaDetector {
public:
  bool SetFilename(const std::filesystem::path& file_name) override { return movie_->SetFilename(file_name); }
  std::optional<std::int32_t> OutputStreams() override { return movie_->OutputStreams(); }
  void SetCurrentStream(std::int32_t index) override { movie_->SetCurrentStream(index); }
  std::optional<double> StreamLength() override { return movie_->StreamLength(); }
  std::optional<TAMMediaType> StreamMediaType() override { return movie_->StreamMediaType(); }
  std::optional<PictureSize> StreamDisplaySize() override { return movie_->StreamDisplaySize(); }
  bool GetBitmapBits(double seconds, std::int32_t width, std::int32_t height, Bitmap32& bitmap) override {
    // The output setting lives on this wrapper, so it is handed to the inner detector before each
    // grab; otherwise the inner one would not learn of a change.
    movie_->SetPictureOutput(Output());
    if (!movie_->GetBitmapBits(seconds, width, height, bitmap)) return false;
    // Copied back only after a successful grab; a failed one leaves the wrapper's blank mark
    // untouched.
    SetLastPictureBlank(movie_->LastPictureBlank());
    return true;
  }
  void SetQuickLook(bool quick) override { movie_->SetQuickLook(quick); }
  std::optional<ShownFrame> LastShownFrame() const override { return movie_->LastShownFrame(); }
  std::optional<std::string> StreamLanguage() override { return movie_->StreamLanguage(); }
  std::optional<MovieRate> VideoRate() override { return movie_->VideoRate(); }
  std::optional<std::int64_t> VideoFrameCount() override { return movie_->VideoFrameCount(); }
  std::optional<std::int32_t> MainVideoStream() override { return movie_->MainVideoStream(); }
  std::string StreamCodecName() override { return movie_->StreamCodecName(); }

private:
  std::unique_ptr<TMediaDetector> movie_ = CreateFFmpegMediaDetector();
};

// The FFmpeg detector, except that the grabs of the scripted times fail: with
// the decoder's reason as a damaged picture does, or without a picture and a word.
class FailingGrabsDetector final : public ForwardingDetector {
public:
  // A grab fails when its time lies within half a frame at Rate of one of Times.
  FailingGrabsDetector(std::vector<double> times, double rate, bool with_reason = true)
      : times_(std::move(times)), rate_(rate), with_reason_(with_reason) {}

  bool GetBitmapBits(double seconds, std::int32_t width, std::int32_t height, Bitmap32& bitmap) override {
    for (const double time : times_) {
      // The bound itself does not fail: at a rate of 25 the window is 0.02 s, so with a scripted
      // time of 1.0 a grab at 1.01 fails and one at 1.03 goes through. The rate must be above
      // zero.
      if (std::abs(seconds - time) >= 0.5 / rate_) continue;
      // Neither failure reaches the inner detector, so LastShownFrame still tells of the last grab
      // that was forwarded.
      if (with_reason_) throw GrabFailed("Invalid data found when processing input");
      return false;
    }
    return ForwardingDetector::GetBitmapBits(seconds, width, height, bitmap);
  }

private:
  std::vector<double> times_;
  double rate_;
  bool with_reason_;
};

inline MediaDetectorFactory ScriptedDetectors(DetectorScript script, std::optional<PictureSize> display_size = {}) {
  // The script is captured by value, so the factory may outlive its arguments, and each detector
  // it makes has its own copy and its own selected stream.
  return [script, display_size] { return std::make_unique<FakeMediaDetector>(script, display_size); };
}

inline TAMMediaType VideoInfoType(std::int32_t width, std::int32_t height, std::int64_t avg_time_per_frame,
                                  std::uint32_t compression = MakeFourCC('X', 'V', 'I', 'D')) {
  VIDEOINFOHEADER header;
  // In units of 100 ns: 400000 stands for 25 frames a second.
  header.AvgTimePerFrame = avg_time_per_frame;
  header.bmiHeader.biWidth = width;
  header.bmiHeader.biHeight = height;
  header.bmiHeader.biBitCount = 24;
  header.bmiHeader.biCompression = compression;
  return TAMMediaType{MEDIATYPE_Video, GUID_NULL, FORMAT_VideoInfo, FormatBlock(header)};
}

inline TAMMediaType WaveType(std::uint16_t tag, std::uint16_t channels, std::uint32_t samples_per_second,
                             std::uint32_t bytes_per_second) {
  WAVEFORMATEX wave;
  wave.wFormatTag = tag;
  wave.nChannels = channels;
  wave.nSamplesPerSec = samples_per_second;
  // Taken as given, not worked out from the channels and sample rate, so a compressed format's
  // lower rate can be scripted too.
  wave.nAvgBytesPerSec = bytes_per_second;
  return TAMMediaType{MEDIATYPE_Audio, GUID_NULL, FORMAT_WaveFormatEx, FormatBlock(wave)};
}

}  // namespace kesta::testing
