#include "media/MovieStreams.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

extern "C" {
#include <libavcodec/codec_desc.h>
#include <libavformat/avformat.h>
}

#include "media/FFmpegError.h"
#include "media/FFmpegPtr.h"
#include "media/MovieInput.h"

namespace kesta {
namespace {

// Packets read at most to find a still stream's second picture: a few seconds
// of a movie, where any stream of moving pictures has shown its next one.
constexpr int kPicturesScanPackets = 256;

bool IsVideo(const AVStream* stream) { return stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO; }

bool IsAttachedPicture(const AVStream* stream) { return (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0; }

// A codec of picture files: FFmpeg names an image/ MIME type for it.
bool IsStillImageCodec(AVCodecID codec) {
  const AVCodecDescriptor* descriptor = avcodec_descriptor_get(codec);
  if (descriptor == nullptr || descriptor->mime_types == nullptr) return false;
  for (const char* const* type = descriptor->mime_types; *type != nullptr; ++type) {
    if (std::string_view(*type).starts_with("image/")) return true;
  }
  return false;
}

// Whether each of the still streams holds one picture only: the container's
// count where it keeps one, else the packets of the first few seconds. The
// reading ends with a seek back to the start of `staying`, a stream that stays
// (the grabber takes the first frame it reads for the movie's first).
std::vector<bool> HoldOnePicture(MovieInput& input, const std::vector<AVStream*>& stills, const AVStream* staying) {
  std::vector<bool> one(stills.size(), false);
  std::vector<int> packets(stills.size(), 0);
  bool must_read = false;
  for (std::size_t i = 0; i < stills.size(); ++i) {
    one[i] = stills[i]->nb_frames == 1;
    must_read = must_read || stills[i]->nb_frames == 0;
  }
  if (!must_read) return one;

  AVFormatContext* format = input.Context();
  input.StartOperation();
  PacketPtr packet = NewPacket();
  for (int read = 0; read < kPicturesScanPackets && av_read_frame(format, packet.get()) >= 0; ++read) {
    for (std::size_t i = 0; i < stills.size(); ++i) {
      if (packet->stream_index == stills[i]->index) ++packets[i];
    }
    av_packet_unref(packet.get());
    if (std::all_of(packets.begin(), packets.end(), [](int count) { return count > 1; })) break;
  }
  const std::int64_t start = staying->start_time != AV_NOPTS_VALUE ? staying->start_time : 0;
  input.StartOperation();
  // A demuxer that cannot seek by time is taken back to the file's first byte.
  if (avformat_seek_file(format, staying->index, INT64_MIN, start, start, 0) < 0) {
    CheckAV(av_seek_frame(format, -1, 0, AVSEEK_FLAG_BYTE), "rewinding after counting pictures");
  }
  for (std::size_t i = 0; i < stills.size(); ++i) {
    if (stills[i]->nb_frames == 0) one[i] = packets[i] <= 1;
  }
  return one;
}

bool IsStill(const AVStream* stream) { return IsVideo(stream) && IsStillImageCodec(stream->codecpar->codec_id); }

// The cover pictures among the streams: still streams of one picture beside
// moving pictures or sound, which stay.
std::vector<const AVStream*> UnflaggedCovers(MovieInput& input, const std::vector<AVStream*>& streams) {
  std::vector<AVStream*> stills;
  const AVStream* staying = nullptr;
  for (AVStream* stream : streams) {
    if (IsStill(stream)) {
      stills.push_back(stream);
    } else if (staying == nullptr && (IsVideo(stream) || stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)) {
      staying = stream;
    }
  }
  if (stills.empty() || staying == nullptr) return {};
  const std::vector<bool> one = HoldOnePicture(input, stills, staying);
  std::vector<const AVStream*> covers;
  for (std::size_t i = 0; i < stills.size(); ++i) {
    if (one[i]) covers.push_back(stills[i]);
  }
  return covers;
}

// av_find_best_stream's order: a default stream not meant for the impaired
// first, then the higher bit rate, then the earlier stream.
int Rank(const AVStream* stream) {
  return ((stream->disposition & (AV_DISPOSITION_HEARING_IMPAIRED | AV_DISPOSITION_VISUAL_IMPAIRED)) == 0 ? 1 : 0) +
         ((stream->disposition & AV_DISPOSITION_DEFAULT) != 0 ? 1 : 0);
}

bool ShownBefore(const AVStream* a, const AVStream* b) {
  if (Rank(a) != Rank(b)) return Rank(a) > Rank(b);
  return a->codecpar->bit_rate > b->codecpar->bit_rate;
}

}  // namespace

MovieStreams SortStreams(MovieInput& input) {
  const AVFormatContext* format = input.Context();
  std::vector<AVStream*> unflagged;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    if (!IsAttachedPicture(format->streams[i])) unflagged.push_back(format->streams[i]);
  }
  const std::vector<const AVStream*> covers = UnflaggedCovers(input, unflagged);
  const auto is_cover = [&covers](const AVStream* stream) {
    return IsAttachedPicture(stream) || std::find(covers.begin(), covers.end(), stream) != covers.end();
  };

  MovieStreams sorted;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    AVStream* stream = format->streams[i];
    if (is_cover(stream)) continue;
    sorted.streams.push_back(stream);
    if (IsVideo(stream) && (sorted.main_video == nullptr || ShownBefore(stream, sorted.main_video))) {
      sorted.main_video = stream;
    }
  }
  return sorted;
}

}  // namespace kesta
