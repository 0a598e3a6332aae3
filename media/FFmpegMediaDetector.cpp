#include <memory>
#include <string>
#include <string_view>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "core/Platform.h"
#include "media/FFmpegError.h"
#include "media/FrameGrabber.h"
#include "media/MediaDetector.h"
#include "media/MovieInput.h"
#include "media/MovieLimits.h"
#include "media/StreamMapping.h"
#include "media/StreamRate.h"

namespace kesta {
namespace {

// The media detector on FFmpeg. Cover pictures attached to audio files are
// not streams of the movie and are left out of the stream list.
class FFmpegMediaDetector final : public TMediaDetector {
public:
  explicit FFmpegMediaDetector(int decoder_threads) : decoder_threads_(decoder_threads) {}

  bool SetFilename(const std::filesystem::path& file_name) override {
    grabber_.reset();
    last_shown_.reset();
    input_.reset();
    streams_.clear();
    try {
      input_ = std::make_unique<MovieInput>(file_name);
    } catch (const FFmpegError& error) {
      // A file FFmpeg cannot read is no movie; one refused for its claims
      // (FrameSizeRefused) or its limits (MovieLimitPassed) travels on, so the user reads why.
      DebugTrace("cannot read " + file_name.string() + ": " + error.what(), "TMediaDetector");
      return false;
    }
    const AVFormatContext* format = input_->Context();
    for (unsigned i = 0; i < format->nb_streams; ++i) {
      if ((format->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0) streams_.push_back(format->streams[i]);
    }
    return true;
  }

  std::optional<std::int32_t> OutputStreams() override {
    if (!input_) return std::nullopt;
    return static_cast<std::int32_t>(streams_.size());
  }

  void SetCurrentStream(std::int32_t index) override { current_ = index; }

  std::optional<double> StreamLength() override {
    const AVStream* stream = CurrentStream();
    if (stream == nullptr) return std::nullopt;
    return StreamLengthOf(input_->Context(), stream);
  }

  std::optional<TAMMediaType> StreamMediaType() override {
    const AVStream* stream = CurrentStream();
    if (stream == nullptr) return std::nullopt;
    return MediaTypeOf(input_->Context(), stream);
  }

  std::optional<PictureSize> StreamDisplaySize() override {
    AVStream* stream = CurrentStream();
    if (stream == nullptr) return std::nullopt;
    return DisplaySizeOf(input_->Context(), stream);
  }

  std::optional<std::string> StreamLanguage() override {
    const AVStream* stream = CurrentStream();
    if (stream == nullptr) return std::nullopt;
    const AVDictionaryEntry* entry = av_dict_get(stream->metadata, "language", nullptr, 0);
    if (entry == nullptr || entry->value[0] == '\0' || std::string_view(entry->value) == "und") return std::nullopt;
    return std::string(entry->value);
  }

  bool GetBitmapBits(double seconds, std::int32_t width, std::int32_t height, Bitmap32& bitmap) override {
    if (!input_) return false;
    try {
      if (!grabber_) {
        const AVStream* video = FirstVideoStream();
        if (video == nullptr) return false;
        grabber_ = std::make_unique<FrameGrabber>(*input_, video->index, decoder_threads_);
      }
      const bool grabbed = quick_look_ ? grabber_->GrabNearestKeyframe(seconds, width, height, bitmap)
                                       : grabber_->Grab(seconds, width, height, bitmap);
      if (!grabbed) return false;
      last_shown_ = grabber_->LastShown();
      return true;
    } catch (const FFmpegError& error) {
      // A grab the movie's own limits ended ends the movie; any other failed grab only lacks its picture.
      CheckMovieLimits();
      throw GrabFailed(error.what());
    }
  }

  void SetQuickLook(bool quick) override { quick_look_ = quick; }

  std::optional<ShownFrame> LastShownFrame() const override { return last_shown_; }

  std::optional<MovieRate> VideoRate() override {
    const AVStream* video = FirstVideoStream();
    if (video == nullptr) return std::nullopt;
    return StreamRateOf(video);
  }

private:
  AVStream* CurrentStream() const {
    if (!input_ || current_ < 0 || current_ >= static_cast<std::int32_t>(streams_.size())) return nullptr;
    return streams_[static_cast<std::size_t>(current_)];
  }

  const AVStream* FirstVideoStream() const {
    for (const AVStream* stream : streams_) {
      if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) return stream;
    }
    return nullptr;
  }

  const int decoder_threads_;
  std::unique_ptr<MovieInput> input_;
  std::vector<AVStream*> streams_;
  std::int32_t current_ = 0;
  std::unique_ptr<FrameGrabber> grabber_;
  std::optional<ShownFrame> last_shown_;
  bool quick_look_ = false;
};

}  // namespace

std::unique_ptr<TMediaDetector> CreateFFmpegMediaDetector() { return std::make_unique<FFmpegMediaDetector>(0); }

MediaDetectorFactory FFmpegDetectors(int decoder_threads) {
  return [decoder_threads] { return std::make_unique<FFmpegMediaDetector>(decoder_threads); };
}

}  // namespace kesta
