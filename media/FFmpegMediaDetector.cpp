#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "core/Platform.h"
#include "media/DecoderFailure.h"
#include "media/FFmpegError.h"
#include "media/FrameGrabber.h"
#include "media/MediaDetector.h"
#include "media/MovieInput.h"
#include "media/MovieLimits.h"
#include "media/MovieStreams.h"
#include "media/PlaybackGraph.h"
#include "media/StreamMapping.h"
#include "media/StreamRate.h"
#include "media/Timeline.h"

namespace kesta {
namespace {

// A movie whose pictures do not fit in memory cannot be indexed in part: it ends.
void ThrowIfOutOfMemory(const FFmpegError& error) {
  if (error.Code() == AVERROR(ENOMEM)) throw DecoderOutOfMemory();
}

// The media detector on FFmpeg. Cover pictures are not streams of the movie
// and are left out of the stream list; the main video stream is described,
// timed and captured (see MovieStreams.h).
class FFmpegMediaDetector final : public TMediaDetector {
public:
  // descriptor: the open movie every SetFilename reads, or -1 to open the named file.
  FFmpegMediaDetector(int decoder_threads, int descriptor) : decoder_threads_(decoder_threads), descriptor_(descriptor) {}

  bool SetFilename(const std::filesystem::path& file_name) override {
    grabber_.reset();
    timeline_.reset();
    last_shown_.reset();
    input_.reset();
    watch_.reset();
    opened_.clear();
    sorted_ = MovieStreams{};
    if (limits_.Time.count() > 0 || limits_.MemoryMiB > 0) watch_ = std::make_unique<MovieWatch>(limits_);
    try {
      input_ = Open(file_name);
      opened_ = file_name;
      sorted_ = SortStreams(*input_);
    } catch (const FFmpegError& error) {
      ThrowIfOutOfMemory(error);
      // A file FFmpeg cannot read is no movie; one refused for its claims
      // (FrameSizeRefused) or its limits (MovieLimitPassed) travels on, so the user reads why.
      DebugTrace("cannot read " + file_name.string() + ": " + error.what(), "TMediaDetector");
      input_.reset();
      return false;
    }
    return true;
  }

  std::optional<std::int32_t> OutputStreams() override {
    if (!input_) return std::nullopt;
    return static_cast<std::int32_t>(sorted_.streams.size());
  }

  std::optional<std::int32_t> MainVideoStream() override {
    const auto& streams = sorted_.streams;
    const auto found = std::find(streams.begin(), streams.end(), sorted_.main_video);
    if (!input_ || found == streams.end()) return std::nullopt;
    return static_cast<std::int32_t>(found - streams.begin());
  }

  // The index is stored unchecked; CurrentStream tests its range at each use, so it may be set
  // before a file is open.
  void SetCurrentStream(std::int32_t index) override { current_ = index; }

  std::optional<double> StreamLength() override {
    const AVStream* stream = CurrentStream();
    if (stream == nullptr) return std::nullopt;
    if (stream == sorted_.main_video) {
      if (const Timeline* timeline = VideoTimeline(); timeline != nullptr && timeline->Length()) return timeline->Length();
    }
    return StreamLengthOf(input_->Context(), stream);
  }

  std::optional<TAMMediaType> StreamMediaType() override {
    const AVStream* stream = CurrentStream();
    if (stream == nullptr) return std::nullopt;
    // The main video stream's rate is the one its pictures keep where the container's is no frame rate.
    if (stream == sorted_.main_video) {
      if (const Timeline* timeline = VideoTimeline()) return MediaTypeOf(stream, timeline->RateOfPictures());
    }
    return MediaTypeOf(stream);
  }

  std::optional<PictureSize> StreamDisplaySize() override {
    AVStream* stream = CurrentStream();
    if (stream == nullptr) return std::nullopt;
    return DisplaySizeOf(input_->Context(), stream);
  }

  std::string StreamCodecName() override {
    const AVStream* stream = CurrentStream();
    return stream != nullptr ? CodecNameOf(stream) : std::string();
  }

  std::optional<std::string> StreamLanguage() override {
    const AVStream* stream = CurrentStream();
    if (stream == nullptr) return std::nullopt;
    const AVDictionaryEntry* entry = av_dict_get(stream->metadata, "language", nullptr, 0);
    // A missing tag, an empty one and "und", the ISO 639 code for an undetermined language, all
    // count as no language.
    if (entry == nullptr || entry->value[0] == '\0' || std::string_view(entry->value) == "und") return std::nullopt;
    return std::string(entry->value);
  }

  bool GetBitmapBits(double seconds, std::int32_t width, std::int32_t height, Bitmap32& bitmap) override {
    try {
      FrameGrabber* grabber = Grabber();
      if (grabber == nullptr) return false;
      grabber->SetOutput(Output());
      const bool grabbed = quick_look_ ? grabber->GrabNearestKeyframe(seconds, width, height, bitmap)
                                       : grabber->Grab(seconds, width, height, bitmap, PlannedAfter(seconds));
      if (!grabbed) return false;
      SetLastPictureBlank(grabber->LastBlank());
      last_shown_ = grabber->LastShown();
      return true;
    } catch (const FFmpegError& error) {
      // A grab the movie's own limits ended ends the movie, as does one without
      // memory; any other failed grab only lacks its picture.
      if (watch_) watch_->Check();
      ThrowIfOutOfMemory(error);
      throw GrabFailed(error.what());
    }
  }

  std::vector<std::optional<double>> KeyframeTimes(const std::vector<double>& seconds) override {
    std::vector<std::optional<double>> keyframes(seconds.size());
    try {
      FrameGrabber* grabber = Grabber();
      if (grabber == nullptr) return keyframes;
      std::transform(seconds.begin(), seconds.end(), keyframes.begin(),
                     [grabber](double time) { return grabber->KeyframeStartFor(time); });
    } catch (const FFmpegError& error) {
      // Without a grabber no keyframe is known; the grabs will say what failed.
      if (watch_) watch_->Check();
      ThrowIfOutOfMemory(error);
      DebugTrace(std::string("keyframes not listed: ") + error.what(), "TMediaDetector");
    }
    return keyframes;
  }

  void SetQuickLook(bool quick) override { quick_look_ = quick; }

  void PlanGrabs(const std::vector<double>& seconds, std::int32_t /*width*/, std::int32_t /*height*/) override {
    plan_ = seconds;
    planned_next_ = 0;
  }

  void SetLimits(const MovieLimits& limits) override { limits_ = limits; }

  std::optional<ShownFrame> LastShownFrame() const override { return last_shown_; }

  std::optional<MovieRate> VideoRate() override {
    if (!input_ || sorted_.main_video == nullptr) return std::nullopt;
    if (const Timeline* timeline = VideoTimeline()) return timeline->Rate();
    return StreamRateOf(sorted_.main_video);
  }

  std::optional<std::int64_t> VideoFrameCount() override {
    const Timeline* timeline = VideoTimeline();
    return timeline != nullptr ? timeline->FrameCount() : std::nullopt;
  }

  PlaybackFacts RenderPlayback(const std::filesystem::path& file_name) override {
    // The movie read for the facts is read again only when it is another file.
    if (input_ && file_name == opened_) return PlaybackFactsOf(*input_);
    const std::unique_ptr<MovieInput> input = Open(file_name);
    return PlaybackFactsOf(*input);
  }

private:
  // The time planned after a grab of `seconds` when that grab is the plan's
  // next one or a later one (the plan then goes on from there).
  std::optional<double> PlannedAfter(double seconds) {
    const auto found = std::find(plan_.begin() + static_cast<std::ptrdiff_t>(planned_next_), plan_.end(), seconds);
    if (found == plan_.end()) return std::nullopt;
    planned_next_ = static_cast<std::size_t>(found - plan_.begin()) + 1;
    if (planned_next_ == plan_.size()) return std::nullopt;
    return plan_[planned_next_];
  }

  // The grabber of the main video stream, opened on first use; null without one. Throws FFmpegError.
  FrameGrabber* Grabber() {
    if (grabber_ || !input_) return grabber_.get();
    const AVStream* video = sorted_.main_video;
    const Timeline* timeline = VideoTimeline();
    if (video == nullptr || timeline == nullptr) return nullptr;
    grabber_ = std::make_unique<FrameGrabber>(*input_, *timeline, video->index, decoder_threads_);
    return grabber_.get();
  }

  // The first video stream's timeline, read on first use; null without a
  // video stream. When its packets cannot be read the container's claims stand.
  const Timeline* VideoTimeline() {
    if (timeline_ || !input_) return timeline_.get();
    AVStream* video = sorted_.main_video;
    if (video == nullptr) return nullptr;
    try {
      timeline_ = std::make_unique<Timeline>(*input_, video);
    } catch (const FFmpegError& error) {
      if (watch_) watch_->Check();  // a read the movie's limits ended ends the movie
      DebugTrace(std::string("timeline not read: ") + error.what(), "TMediaDetector");
      timeline_ = std::make_unique<Timeline>(video);
      av_seek_frame(input_->Context(), -1, 0, AVSEEK_FLAG_BYTE);  // best effort: the grabs start from the file's start
    }
    return timeline_.get();
  }

  // The movie under its watch (when it has limits), from the descriptor when one was given.
  std::unique_ptr<MovieInput> Open(const std::filesystem::path& file_name) const {
    if (descriptor_ >= 0) return std::make_unique<MovieInput>(descriptor_, file_name, watch_.get());
    return std::make_unique<MovieInput>(file_name, watch_.get());
  }

  AVStream* CurrentStream() const {
    const auto& streams = sorted_.streams;
    if (!input_ || current_ < 0 || current_ >= static_cast<std::int32_t>(streams.size())) return nullptr;
    return streams[static_cast<std::size_t>(current_)];
  }

  const int decoder_threads_;
  const int descriptor_;
  MovieLimits limits_;
  std::unique_ptr<MovieWatch> watch_;  // the open file's; before the input, which reads it to its end
  std::unique_ptr<MovieInput> input_;
  std::filesystem::path opened_;
  MovieStreams sorted_;
  std::int32_t current_ = 0;
  std::unique_ptr<Timeline> timeline_;
  std::unique_ptr<FrameGrabber> grabber_;
  std::vector<double> plan_;
  std::size_t planned_next_ = 0;
  std::optional<ShownFrame> last_shown_;
  bool quick_look_ = false;
};

}  // namespace

std::unique_ptr<TMediaDetector> CreateFFmpegMediaDetector() { return std::make_unique<FFmpegMediaDetector>(0, -1); }

std::unique_ptr<TMediaDetector> CreateFFmpegMediaDetectorOnDescriptor(int descriptor, int decoder_threads) {
  return std::make_unique<FFmpegMediaDetector>(decoder_threads, descriptor);
}

MediaDetectorFactory FFmpegDetectors(int decoder_threads) {
  return [decoder_threads] { return std::make_unique<FFmpegMediaDetector>(decoder_threads, -1); };
}

}  // namespace kesta
