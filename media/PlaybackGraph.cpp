#include "media/PlaybackGraph.h"

#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "media/Decoder.h"
#include "media/MovieInput.h"

namespace kesta {

// The demuxer of the rendered file and one decoder per playable stream.
struct PlaybackGraph::Rendered {
  // The detector's analysis of the file ran under the movie's limits already;
  // this open has the budget of every operation.
  explicit Rendered(const std::filesystem::path& file_name) : input(file_name, nullptr) {
    const AVFormatContext* format = input.Context();
    for (unsigned i = 0; i < format->nb_streams; ++i) {
      const AVStream* stream = format->streams[i];
      const AVMediaType type = stream->codecpar->codec_type;
      // Data and attachment streams carry nothing to play, so they need no decoder.
      if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO && type != AVMEDIA_TYPE_SUBTITLE) continue;
      decoders.push_back(OpenDecoder(stream, 1));
    }
  }

  // Declared before the decoders, so it is open when the constructor reads its streams and is
  // destroyed after them.
  MovieInput input;
  std::vector<CodecContextPtr> decoders;
};

PlaybackGraph::PlaybackGraph() = default;
// Defined here because the unique_ptr can delete Rendered only where that type is complete.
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

std::uint32_t PlaybackGraph::RenderFile(const std::filesystem::path& file_name) {
  if (!active_) return 1;
  // Released before the new file is opened: if opening throws, rendered_ stays null instead of
  // still holding the previous file.
  rendered_.reset();
  rendered_ = std::make_unique<Rendered>(file_name);
  return 0;
}

bool PlaybackGraph::SetTimeFormat(TimeFormat format) {
  if (!rendered_) return false;
  const AVFormatContext* context = rendered_->input.Context();
  // A demuxer that does its own input leaves pb null, which counts as not seekable.
  const bool seekable = context->pb != nullptr && (context->pb->seekable & AVIO_SEEKABLE_NORMAL) != 0;
  if (format == TimeFormat::MediaTime) return seekable;
  // Frame positions need a video stream with a steady frame rate.
  for (unsigned i = 0; i < context->nb_streams; ++i) {
    const AVStream* stream = context->streams[i];
    if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && stream->avg_frame_rate.num > 0 &&
        av_cmp_q(stream->avg_frame_rate, stream->r_frame_rate) == 0) {
      return seekable;
    }
  }
  return false;
}

bool PlaybackGraph::ChangeState(State state) {
  if (!rendered_) return false;
  state_ = state;
  return true;
}

}  // namespace kesta
