#include "media/PlaybackGraph.h"

#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "media/Decoder.h"
#include "media/MediaDetector.h"
#include "media/MovieInput.h"

namespace kesta {

PlaybackFacts PlaybackFactsOf(MovieInput& input) {
  const AVFormatContext* format = input.Context();
  std::vector<CodecContextPtr> decoders;
  PlaybackFacts facts;
  facts.seekable = format->pb != nullptr && (format->pb->seekable & AVIO_SEEKABLE_NORMAL) != 0;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVStream* stream = format->streams[i];
    const AVMediaType type = stream->codecpar->codec_type;
    // Data and attachment streams carry nothing to play, so they need no decoder.
    if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO && type != AVMEDIA_TYPE_SUBTITLE) continue;
    decoders.push_back(OpenDecoder(stream, 1));
    // Frame positions need a video stream with a steady frame rate.
    if (type == AVMEDIA_TYPE_VIDEO && stream->avg_frame_rate.num > 0 &&
        av_cmp_q(stream->avg_frame_rate, stream->r_frame_rate) == 0) {
      facts.frame_positions = true;
    }
  }
  return facts;
}

PlaybackFacts TMediaDetector::RenderPlayback(const std::filesystem::path& file_name) {
  MovieInput input(file_name);
  return PlaybackFactsOf(input);
}

PlaybackGraph::PlaybackGraph() = default;
PlaybackGraph::~PlaybackGraph() = default;

void PlaybackGraph::SetActive(bool active) {
  active_ = active;
  if (!active) {
    rendered_.reset();
    state_ = State::Stopped;
  }
}

void PlaybackGraph::ClearGraph() {
  if (!active_) return;
  rendered_.reset();
  state_ = State::Stopped;
}

std::uint32_t PlaybackGraph::RenderFile(const std::filesystem::path& file_name, TMediaDetector* detector) {
  if (!active_) return 1;
  rendered_.reset();
  if (detector != nullptr) {
    rendered_ = detector->RenderPlayback(file_name);
  } else {
    MovieInput input(file_name);
    rendered_ = PlaybackFactsOf(input);
  }
  return 0;
}

bool PlaybackGraph::SetTimeFormat(TimeFormat format) {
  if (!rendered_) return false;
  if (format == TimeFormat::MediaTime) return rendered_->seekable;
  return rendered_->seekable && rendered_->frame_positions;
}

bool PlaybackGraph::ChangeState(State state) {
  if (!rendered_) return false;
  state_ = state;
  return true;
}

}  // namespace kesta
