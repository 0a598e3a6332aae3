#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Error.h"
#include "graphics/Bitmap32.h"
#include "media/MediaType.h"
#include "media/MovieLimits.h"
#include "media/PictureOutput.h"

namespace kesta {

struct PictureSize {
  std::int32_t Width = 0;
  std::int32_t Height = 0;

  friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

// A video stream's own frame rate as num / den frames a second; 0 / 1 when unknown.
// Constant is false for a variable-rate stream, whose rate is then its average.
struct MovieRate {
  std::int32_t num = 0;
  std::int32_t den = 1;
  bool constant = true;

  double Value() const { return den != 0 ? static_cast<double>(num) / den : 0.0; }
  friend bool operator==(const MovieRate&, const MovieRate&) = default;
};

// The frame a grab delivered, in the movie's own terms: its position from 0
// among the pictures as played, its start in seconds from the first frame and
// how long it stays on screen (0 when unknown).
// PastReadableEnd: the pictures that can be read end before the asked time,
// though the movie claims to go on (a cut file, a read error); the frame is
// then the last readable one.
struct ShownFrame {
  std::int64_t index = 0;
  double start = 0;
  bool past_readable_end = false;
  double duration = 0;

  friend bool operator==(const ShownFrame&, const ShownFrame&) = default;
};

// What building a movie's playback graph proved: that it can be played, and
// whether positions in it can be given by time and by frame.
struct PlaybackFacts {
  bool seekable = false;
  bool frame_positions = false;

  friend bool operator==(const PlaybackFacts&, const PlaybackFacts&) = default;
};

// A picture the movie holds could not be decoded; the message says why. The
// capture that asked for it is left without a picture, and the run goes on.
class GrabFailed : public Error {
public:
  using Error::Error;
};

// What the media source asks of a movie file: its streams, their lengths and
// media types, and the picture at a time. One detector serves one file.
class TMediaDetector {
public:
  virtual ~TMediaDetector() = default;

  // Opens the file for the queries below; false when the file cannot be read as a movie.
  virtual bool SetFilename(const std::filesystem::path& file_name) = 0;
  // Number of streams, in the container's order; empty when unknown.
  virtual std::optional<std::int32_t> OutputStreams() = 0;
  // Selects the stream the next length and media-type queries describe (from 0).
  virtual void SetCurrentStream(std::int32_t index) = 0;
  // Length of the selected stream in seconds; empty when it cannot be told.
  virtual std::optional<double> StreamLength() = 0;
  // Media type of the selected stream with its format block; empty when unknown.
  virtual std::optional<TAMMediaType> StreamMediaType() = 0;
  // The size a player shows the selected video stream's pictures at: the
  // stored width times the sample aspect ratio, and width and height swapped
  // when the display matrix turns the picture a quarter. Empty for other streams.
  virtual std::optional<PictureSize> StreamDisplaySize() = 0;
  // The picture of the main video stream (see MainVideoStream) on screen at `seconds` from the start
  // of the movie, as a player shows it (upright, deinterlaced, HDR mapped to
  // ordinary colours), scaled to width x height, into bitmap. False, with the
  // bitmap untouched, when there is no picture to deliver; GrabFailed, with the
  // decoder's reason, when there is one but it cannot be decoded.
  virtual bool GetBitmapBits(double seconds, std::int32_t width, std::int32_t height, Bitmap32& bitmap) = 0;
  // For each time, as GetBitmapBits takes them: the start of the keyframe a
  // grab of it begins decoding from after a seek (the keyframe at or before the
  // frame on screen), in the same seconds. Read from the movie's index or
  // timeline, not from its pictures (only the first frame is decoded, once, to
  // know where time 0 lies); empty where they list no keyframes, and all empty
  // by default.
  virtual std::vector<std::optional<double>> KeyframeTimes(const std::vector<double>& seconds) {
    return std::vector<std::optional<double>>(seconds.size());
  }
  // Quick look: GetBitmapBits delivers the keyframe nearest the time instead
  // of the frame on screen, decoding only that frame. A detector that cannot
  // tell keyframes keeps delivering exact frames (LastShownFrame says which).
  virtual void SetQuickLook(bool) {}
  // Puts each file opened from now on under Limits, from its opening: an open,
  // a grab or a read past them ends with MovieLimitPassed, whose message says
  // which. A detector that cannot watch them ignores them.
  virtual void SetLimits(const MovieLimits&) {}
  // The frame the last successful GetBitmapBits delivered; empty before one.
  virtual std::optional<ShownFrame> LastShownFrame() const { return std::nullopt; }
  // The language the container names for the selected stream (an ISO 639
  // code such as "eng"); empty when it names none or calls it undetermined.
  virtual std::optional<std::string> StreamLanguage() { return std::nullopt; }
  // The main video stream's own frame rate; empty without a video stream.
  virtual std::optional<MovieRate> VideoRate() { return std::nullopt; }
  // The pictures the first video stream shows when its container's claims
  // cannot be trusted and its packets were counted; empty otherwise.
  virtual std::optional<std::int64_t> VideoFrameCount() { return std::nullopt; }
  // The video stream a player shows, which the facts describe and the
  // pictures come from (counted as SetCurrentStream counts); empty without
  // video, or for a detector that leaves it to the first video stream.
  virtual std::optional<std::int32_t> MainVideoStream() { return std::nullopt; }
  // The name of the selected stream's codec where it tells more than the name
  // of the code in its media type: FFmpeg's name for a code the codec tables do
  // not know ("Cinepak") or know as another codec (a wave tag FFmpeg reads as
  // AMR-NB). Empty where the tables' name of the code stands.
  virtual std::string StreamCodecName() { return {}; }
  // Opens the demuxer and a decoder for every playable stream of the file,
  // which proves it can be played. Throws Error with FFmpeg's text and code
  // ("<text> ($<code>).") when it cannot. By default in this process.
  virtual PlaybackFacts RenderPlayback(const std::filesystem::path& file_name);
  // A hint before a run: the grabs that follow ask these times, in this
  // order, at width x height. A detector may start decoding them ahead; any
  // grab may still ask another time. By default nothing happens.
  virtual void PlanGrabs(const std::vector<double>& /*seconds*/, std::int32_t /*width*/, std::int32_t /*height*/) {}

  // The size later grabs deliver their pictures at: GetBitmapBits converts
  // each picture at the width x height it is asked, then takes it to the
  // output (DeliverPicture). Empty, the default, delivers at the size asked.
  // A plan (PlanGrabs) is made for the output set when it is made.
  void SetPictureOutput(const std::optional<PictureOutput>& output) { output_ = output; }
  // Whether the picture the last successful GetBitmapBits delivered was blank at the size asked.
  bool LastPictureBlank() const { return last_blank_; }

protected:
  const std::optional<PictureOutput>& Output() const { return output_; }
  // Where the picture was taken to the output (DeliverPicture), what it said.
  void SetLastPictureBlank(bool blank) { last_blank_ = blank; }

private:
  std::optional<PictureOutput> output_;
  bool last_blank_ = false;
};

using MediaDetectorFactory = std::function<std::unique_ptr<TMediaDetector>()>;

// The detector that reads movies through FFmpeg in this process.
std::unique_ptr<TMediaDetector> CreateFFmpegMediaDetector();
// An FFmpeg detector that reads the movie from an open descriptor (kept open
// by the caller) whatever name SetFilename is given: what a confined decoder
// that may open no path runs.
std::unique_ptr<TMediaDetector> CreateFFmpegMediaDetectorOnDescriptor(int descriptor, int decoder_threads);
// FFmpeg detectors whose picture decoder runs on decoder_threads threads (0:
// as many as FFmpeg finds cores for). Movies indexed side by side share the
// cores: a decoder threaded for all of them would only make the others wait.
MediaDetectorFactory FFmpegDetectors(int decoder_threads);

}  // namespace kesta
