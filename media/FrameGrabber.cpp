#include "media/FrameGrabber.h"

#include <algorithm>
#include <cmath>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "core/Platform.h"
#include "media/Decoder.h"
#include "media/FFmpegError.h"
#include "media/FrameSizeLimits.h"
#include "media/MovieInput.h"
#include "media/MovieLimits.h"
#include "media/ScaleToBitmap.h"
#include "media/StreamMapping.h"
#include "media/Timeline.h"

namespace kesta {
namespace {

// A millionth of a frame absorbs the floating-point rounding of times such as n / 30.
constexpr double kRoundingSlack = 1e-6;

std::int64_t TimestampOf(const AVPacket* packet) {
  return packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
}

// The full-range YUV formats of JPEG pictures are their plain formats with full range.
AVPixelFormat WithoutRangeAlias(AVPixelFormat format, bool& full_range) {
  switch (format) {
    case AV_PIX_FMT_YUVJ420P:
      full_range = true;
      return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
      full_range = true;
      return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
      full_range = true;
      return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
      full_range = true;
      return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P:
      full_range = true;
      return AV_PIX_FMT_YUV411P;
    default:
      return format;
  }
}

int ColorMatrixOf(AVColorSpace space) {
  switch (space) {
    case AVCOL_SPC_BT709:
      return SWS_CS_ITU709;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
      return SWS_CS_BT2020;
    default:
      return SWS_CS_DEFAULT;
  }
}

// Some demuxers flag every packet of their index as a keyframe. An index can
// be trusted when it lists keyframes and other frames apart, or when its
// entries lie frames apart (Matroska's cues): it then lists keyframes only.
bool IndexTellsKeyframes(AVStream* stream, std::int64_t frame_duration) {
  const int count = avformat_index_get_entries_count(stream);
  for (int i = 0; i < count; ++i) {
    if ((avformat_index_get_entry(stream, i)->flags & AVINDEX_KEYFRAME) == 0) return true;
  }
  if (count < 2) return false;
  const std::int64_t span = avformat_index_get_entry(stream, count - 1)->timestamp - avformat_index_get_entry(stream, 0)->timestamp;
  return span / (count - 1) >= 2 * frame_duration;
}

}  // namespace

FrameGrabber::FrameGrabber(MovieInput& input, const Timeline& timeline, int stream_index, int decoder_threads)
    : input_(input),
      timeline_(timeline),
      stream_(input.Context()->streams[stream_index]),
      decoder_(OpenDecoder(stream_, decoder_threads)),
      packet_(NewPacket()),
      turn_(TurnOf(stream_)),
      rate_(timeline.Rate()) {
  decoder_->opaque = this;
  decoder_->get_buffer2 = &FrameGrabber::GetBuffer;
  shown_.frame = NewFrame();
  next_.frame = NewFrame();
  keys_.before = NewPacket();
  keys_.after = NewPacket();
  if (MovieWatch* watch = input_.Watch()) watch->NotePicturePixels(std::int64_t{stream_->codecpar->width} * stream_->codecpar->height);
  AVFormatContext* format = input_.Context();
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    if (static_cast<int>(i) != stream_index) format->streams[i]->discard = AVDISCARD_ALL;
  }
  const AVRational average = stream_->avg_frame_rate;
  const AVRational real = stream_->r_frame_rate;
  const AVRational rate = rate_.num > 0 && rate_.den > 0 ? AVRational{rate_.num, rate_.den} : real;
  if (rate.num > 0 && rate.den > 0) {
    frame_duration_ = std::max<std::int64_t>(1, av_rescale_q(1, av_inv_q(rate), stream_->time_base));
  }
  // Skipping frames no other frame refers to is exact only when frames follow
  // each other at one steady rate, so a later frame always takes their place.
  skip_nonref_allowed_ = average.num > 0 && average.den > 0 && av_cmp_q(average, real) == 0;

  // The movie's time 0 is its first frame, whatever timestamp the container starts at.
  input_.StartOperation();
  if (DecodeNext()) origin_ = next_.pts;
  // Where the stream claims to end: its own length, else the file's, which
  // may include a second of sound beyond the pictures.
  end_slack_ = 2 * frame_duration_;
  if (const std::optional<double> length = timeline_.Length()) {
    stated_end_ = origin_ + av_rescale_q(static_cast<std::int64_t>(std::llround(*length * 1e6)), AVRational{1, 1000000},
                                         stream_->time_base);
  } else if (stream_->duration != AV_NOPTS_VALUE && stream_->duration > 0) {
    stated_end_ = origin_ + stream_->duration;
  } else if (format->duration != AV_NOPTS_VALUE && format->duration > 0) {
    stated_end_ = origin_ + av_rescale_q(format->duration, AVRational{1, AV_TIME_BASE}, stream_->time_base);
    end_slack_ = std::max(end_slack_, av_rescale_q(1, AVRational{1, 1}, stream_->time_base));
  }
}

FrameGrabber::~FrameGrabber() {
  // How much decoding the grabs cost, for tuning: KESTA_DEBUG=1 shows it.
  DebugTrace("decoded " + std::to_string(frames_decoded_) + " frames for " + std::to_string(grabs_) + " pictures",
             "TMediaDetector");
}

bool FrameGrabber::Grab(double seconds, std::int32_t width, std::int32_t height, Bitmap32& bitmap,
                        std::optional<double> next) {
  if (width <= 0 || height <= 0) return false;
  if (keyframe_grabbed_) {
    shown_.valid = false;
    next_.valid = false;
    ended_ = false;
    keyframe_grabbed_ = false;
  }
  input_.StartOperation();
  const std::int64_t limit = LimitFor(seconds);
  // A target among the frames left undecoded on the way to the planned one is decoded afresh.
  if (next_target_ != INT64_MIN && limit > target_ && limit < next_target_) {
    shown_.valid = false;
    next_.valid = false;
    ended_ = false;
  }
  target_ = limit;
  next_target_ = next ? LimitFor(*next) : INT64_MIN;
  try {
    if (ShouldSeek(limit)) SeekTo(limit);
    Advance(limit);
  } catch (...) {
    // Where the decoder stopped is unknown now: the next grab seeks afresh.
    shown_.valid = false;
    next_.valid = false;
    ended_ = false;
    throw;
  }
  // With no frame at or before the time (a seek could not reach one), the
  // earliest frame found is the closest picture.
  const Decoded& picture = shown_.valid ? shown_ : next_;
  if (!picture.valid) return false;
  if (!FrameSizeAllowed(picture.frame->width, picture.frame->height) || !FrameSizeAllowed(width, height)) return false;
  if (!ConvertOnce(picture, width, height, bitmap)) return false;
  ++grabs_;
  last_shown_ = Describe(picture.pts, seconds);
  return true;
}

std::int64_t FrameGrabber::LimitFor(double seconds) const {
  const AVRational base = stream_->time_base;
  seconds = std::min(std::max(0.0, seconds), 1e9);
  if (rate_.constant) {
    // Frame k starts at k / rate. A container that counts in coarser ticks
    // (whole milliseconds) stores that time rounded, so a frame's timestamp
    // stands for the nearest frame slot: the last frame at or before the time
    // is K, and every timestamp that rounds to K or earlier belongs to it.
    const auto last = static_cast<std::int64_t>(std::floor(seconds * rate_.Value() + kRoundingSlack));
    const std::int64_t half_slots = 2 * last + 1;
    return origin_ + av_rescale_rnd(half_slots, std::int64_t{base.den} * rate_.den,
                                    2 * std::int64_t{base.num} * rate_.num, AV_ROUND_UP) - 1;
  }
  // Frames of varying length are judged by their stored timestamps alone, as
  // a player shows them: a microsecond absorbs only the floating-point
  // rounding of the time asked for.
  const double ticks = (seconds + 1e-6) * base.den / base.num;
  return origin_ + static_cast<std::int64_t>(std::floor(ticks));
}

std::int64_t FrameGrabber::IndexOf(std::int64_t pts) const {
  if (const std::optional<std::int64_t> position = timeline_.PositionOf(pts)) return *position;
  if (rate_.num <= 0) return 0;
  const AVRational base = stream_->time_base;
  return std::max<std::int64_t>(0, av_rescale_rnd(pts - origin_, std::int64_t{base.num} * rate_.num,
                                                  std::int64_t{base.den} * rate_.den, AV_ROUND_NEAR_INF));
}

ShownFrame FrameGrabber::Describe(std::int64_t pts, double seconds) const {
  ShownFrame shown;
  shown.index = IndexOf(pts);
  const double frame = rate_.num > 0 ? static_cast<double>(rate_.den) / rate_.num : 0.0;
  shown.start = rate_.constant && rate_.num > 0 ? static_cast<double>(shown.index) * frame
                                                : std::max(0.0, av_q2d(stream_->time_base) * static_cast<double>(pts - origin_));
  // On screen until the next picture: the one decoded after it, else the next listed start, else a frame of the rate.
  shown.duration = frame;
  std::optional<std::int64_t> next_start = timeline_.NextStartAfter(pts);
  if (next_.valid && next_.pts > pts && (!next_start || next_.pts < *next_start)) next_start = next_.pts;
  if (!rate_.constant && next_start) shown.duration = av_q2d(stream_->time_base) * static_cast<double>(*next_start - pts);
  // The decoder ran out of pictures before the time, and the container says
  // the stream goes on for more than the frame or two a stream may fall short
  // of its container by: the rest is unreadable.
  const std::int64_t frame_end = pts + frame_duration_;
  shown.past_readable_end = ended_ && stated_end_ != INT64_MAX && LimitFor(seconds) >= frame_end &&
                           stated_end_ - frame_end > end_slack_;
  return shown;
}

bool FrameGrabber::IndexListsKeyframes() {
  // A joined stream's keyframes are those its timeline lists.
  if (timeline_.Joined()) return true;
  // Demuxers fill the index as they read, and Matroska reads its cues at the first seek.
  const int count = avformat_index_get_entries_count(stream_);
  if (count != index_entries_checked_) {
    index_entries_checked_ = count;
    index_lists_keyframes_ = IndexTellsKeyframes(stream_, frame_duration_);
  }
  return index_lists_keyframes_;
}

bool FrameGrabber::ShouldSeek(std::int64_t limit) {
  if (shown_.valid && limit < shown_.pts) return true;
  if (!shown_.valid && !next_.valid) return !ended_;
  if (ended_) return false;
  const std::int64_t decoded_to = next_.valid ? next_.pts : shown_.pts;
  if (limit < decoded_to) return false;
  // Seek when a keyframe lies after what is decoded and not after the target.
  if (const std::optional<std::int64_t> key = ListedKeyframeFor(limit)) return *key > decoded_to;
  if (keyframe_gap_ > 0 && last_keyframe_known_) {
    const std::int64_t next_key = last_keyframe_ > decoded_to ? last_keyframe_ : last_keyframe_ + keyframe_gap_;
    return next_key <= limit;
  }
  return limit - decoded_to > av_rescale_q(2, AVRational{1, 1}, stream_->time_base);
}

std::optional<std::int64_t> FrameGrabber::ListedKeyframeFor(std::int64_t limit) {
  if (const std::optional<Timeline::SeekPoint> key = timeline_.SeekPointFor(limit)) return key->pts;
  if (IndexListsKeyframes()) {
    const std::int64_t stamp = limit - index_to_start_;
    if (const AVIndexEntry* key = avformat_index_get_entry_from_timestamp(stream_, stamp, AVSEEK_FLAG_BACKWARD)) {
      return key->timestamp + index_to_start_;
    }
  }
  return std::nullopt;
}

void FrameGrabber::NoteIndexStamp(const AVPacket* packet) {
  if (index_stamp_noted_ || packet->pts == AV_NOPTS_VALUE || packet->dts == AV_NOPTS_VALUE) return;
  index_stamp_noted_ = true;
  const AVIndexEntry* entry = avformat_index_get_entry_from_timestamp(stream_, packet->dts, AVSEEK_FLAG_ANY);
  if (entry != nullptr && entry->timestamp == packet->dts && entry->pos == packet->pos) {
    index_to_start_ = packet->pts - packet->dts;
  }
}

std::optional<double> FrameGrabber::KeyframeStartFor(double seconds) {
  const std::int64_t limit = LimitFor(seconds);
  std::optional<std::int64_t> key = ListedKeyframeFor(limit);
  // A transport stream has no index, but its scan listed every keyframe.
  if (!key) key = timeline_.ScannedKeyframeFor(limit);
  if (!key) return std::nullopt;
  return av_q2d(stream_->time_base) * static_cast<double>(*key - origin_);
}

void FrameGrabber::SeekTo(std::int64_t limit) {
  // Without a trustworthy index a seek lands near any packet, so aim one
  // keyframe gap early to land before the keyframe that precedes the target.
  // Never aim before the first frame: a demuxer that cannot seek there falls
  // back to reading from the file's first byte, where AVI loses its frame count.
  std::int64_t target = std::max(origin_, IndexListsKeyframes() ? limit : limit - keyframe_gap_);
  std::int64_t step = std::max(keyframe_gap_, av_rescale_q(1, AVRational{1, 1}, stream_->time_base));
  while (true) {
    Seek(target);
    if (DecodeNext() && next_.pts <= limit) return;
    // No frame at or before the target after this point: start further back,
    // down to the first frame and, as a last resort, before it (where a
    // demuxer without an index, such as MPEG-TS's, finds the file's start).
    if (target < origin_) return;
    target = target > origin_ ? std::max(origin_, target - step) : origin_ - step;
    step *= 2;
  }
}

void FrameGrabber::Seek(std::int64_t timestamp) {
  AVFormatContext* format = input_.Context();
  // A joined stream's stamps repeat across its parts: its keyframes are found by their place in the file.
  if (const std::optional<Timeline::SeekPoint> key = timeline_.SeekPointFor(timestamp)) {
    part_ = key->part;
    timeline_.SeekTo(format, *key);
    // A demuxer sought by its own stamps may land before the keyframe: the reader goes on to it.
    if (!Timeline::SeeksByPosition(format)) skip_to_pos_ = key->pos;
    // Some demuxers (FLV) refuse a time before the first keyframe they have
    // indexed; any earlier point serves, and the file's start is before them all.
  } else if (av_seek_frame(format, stream_->index, timestamp, AVSEEK_FLAG_BACKWARD) < 0 &&
      avformat_seek_file(format, stream_->index, INT64_MIN, timestamp, timestamp, 0) < 0) {
    CheckAV(av_seek_frame(format, -1, 0, AVSEEK_FLAG_BYTE));
  }
  avcodec_flush_buffers(decoder_.get());
  shown_.valid = false;
  next_.valid = false;
  awaiting_keyframe_ = true;
  hidden_keyframe_sent_ = false;
  awaiting_key_packet_ = keyframe_packets_seen_;
  draining_ = false;
  ended_ = false;
  last_keyframe_known_ = false;
}

void FrameGrabber::Advance(std::int64_t limit) {
  while (true) {
    if (!next_.valid && !DecodeNext()) return;
    if (next_.pts > limit) return;
    std::swap(shown_, next_);
    next_.valid = false;
  }
}

bool FrameGrabber::DecodeNext() {
  AVFrame* frame = next_.frame.get();
  while (true) {
    if (input_.TimeUp()) throw FFmpegError(AVERROR_EXIT);
    const int received = avcodec_receive_frame(decoder_.get(), frame);
    // No memory is no damaged frame: the grab ends.
    if (received == AVERROR(ENOMEM) || out_of_memory_) throw FFmpegError(AVERROR(ENOMEM));
    if (received == 0) {
      ++frames_decoded_;
      // A frame the decoder could only partly rebuild is no picture of the movie.
      if ((frame->flags & AV_FRAME_FLAG_CORRUPT) != 0 || frame->decode_error_flags != 0) continue;
      std::int64_t pts = frame->best_effort_timestamp;
      if (pts == AV_NOPTS_VALUE) pts = (shown_.valid ? shown_.pts : origin_) + frame_duration_;
      if (awaiting_keyframe_) {
        // Frames decoded from a seek point before its keyframe may be incomplete.
        // A keyframe an edit list cuts off is decoded but never shown: the frames after it are whole.
        if (frame->key_frame == 0 && frame->pict_type != AV_PICTURE_TYPE_I && !hidden_keyframe_sent_) continue;
        awaiting_keyframe_ = false;
        seek_floor_ = pts;
      } else if (pts < seek_floor_) {
        continue;  // a leading frame of an open group that refers to frames before the seek point
      }
      next_.pts = pts;
      next_.valid = true;
      return true;
    }
    if (received == AVERROR_EOF) {
      ended_ = true;
      return false;
    }
    if (received != AVERROR(EAGAIN)) continue;  // a damaged frame: the decoder goes on with the next one
    if (draining_) {
      ended_ = true;
      return false;
    }
    if (!ReadPacket()) {
      draining_ = true;
      avcodec_send_packet(decoder_.get(), nullptr);
      continue;
    }
    decoder_->skip_frame = Unwanted(packet_.get()) ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
    // A packet the decoder rejects is damaged; the frames after it still count.
    const int sent = avcodec_send_packet(decoder_.get(), packet_.get());
    av_packet_unref(packet_.get());
    if (sent == AVERROR(ENOMEM) || out_of_memory_) throw FFmpegError(AVERROR(ENOMEM));
  }
}

std::int64_t FrameGrabber::ShownMargin(const AVPacket* packet) const {
  // With frames at a steady rate, a frame a frame and a half before a time
  // is followed by one on screen then. A decoding stamp may lie before the
  // frame's showing stamp by the decoder's delay.
  const std::int64_t delay = packet->pts != AV_NOPTS_VALUE ? 0 : stream_->codecpar->video_delay;
  return frame_duration_ * (3 + 2 * delay) / 2;
}

bool FrameGrabber::Unwanted(const AVPacket* packet) const {
  const std::int64_t timestamp = TimestampOf(packet);
  if (!skip_nonref_allowed_ || timestamp == AV_NOPTS_VALUE || target_ == INT64_MIN) return false;
  const std::int64_t margin = ShownMargin(packet);
  if (timestamp < target_ - margin) return true;
  return next_target_ != INT64_MIN && timestamp > target_ && timestamp < next_target_ - margin;
}

bool FrameGrabber::ReadPacket() {
  while (true) {
    if (input_.TimeUp()) throw FFmpegError(AVERROR_EXIT);
    const int result = av_read_frame(input_.Context(), packet_.get());
    if (result == AVERROR_EXIT || result == AVERROR(ENOMEM)) throw FFmpegError(result);
    if (result < 0) return false;  // the end, or a damaged tail read as the end
    if (packet_->stream_index != stream_->index) {
      av_packet_unref(packet_.get());
      continue;
    }
    if (skip_to_pos_ >= 0 && packet_->pos >= 0) {
      if (packet_->pos < skip_to_pos_) {
        av_packet_unref(packet_.get());
        continue;
      }
      skip_to_pos_ = -1;
    }
    timeline_.Place(packet_.get(), part_);
    const bool key = (packet_->flags & AV_PKT_FLAG_KEY) != 0;
    if (awaiting_key_packet_ && !key) {
      // Packets between the seek point and the next keyframe cannot be decoded whole.
      av_packet_unref(packet_.get());
      continue;
    }
    awaiting_key_packet_ = false;
    if (key && awaiting_keyframe_ && (packet_->flags & AV_PKT_FLAG_DISCARD) != 0) hidden_keyframe_sent_ = true;
    const std::int64_t timestamp = TimestampOf(packet_.get());
    if (key) NoteIndexStamp(packet_.get());
    if (key && timestamp != AV_NOPTS_VALUE) {
      keyframe_packets_seen_ = true;
      if (last_keyframe_known_) keyframe_gap_ = std::max(keyframe_gap_, timestamp - last_keyframe_);
      last_keyframe_ = timestamp;
      last_keyframe_known_ = true;
    }
    return true;
  }
}

bool FrameGrabber::ConvertOnce(const Decoded& picture, std::int32_t width, std::int32_t height, Bitmap32& bitmap) {
  if (converted_.valid && converted_.pts == picture.pts && converted_.width == width && converted_.height == height) {
    // The movie's limits are checked at every grab, however little it costs.
    if (input_.TimeUp()) throw FFmpegError(AVERROR_EXIT);
  } else {
    converted_.valid = false;
    if (!Convert(picture.frame.get(), width, height, converted_.bitmap)) return false;
    ++pictures_converted_;
    converted_.pts = picture.pts;
    converted_.width = width;
    converted_.height = height;
    converted_.valid = true;
  }
  if (input_.TimeUp()) throw FFmpegError(AVERROR_EXIT);
  last_blank_ = DeliverPicture(converted_.bitmap, output_, bitmap);
  return true;
}

bool FrameGrabber::Convert(const AVFrame* decoded, std::int32_t width, std::int32_t height, Bitmap32& bitmap) {
  // The operation's budget holds between the steps too: filtering and scaling
  // a picture cannot be stopped halfway, so each starts only within it.
  if (input_.TimeUp()) throw FFmpegError(AVERROR_EXIT);
  const AVFrame* frame = decoded;
  try {
    frame = filter_.Apply(decoded);
  } catch (const FFmpegError& error) {
    // A picture the filters refuse (an odd pixel format) is still the frame: shown as stored.
    DebugTrace(std::string("picture shown unfiltered: ") + error.what(), "TMediaDetector");
  }
  if (input_.TimeUp()) throw FFmpegError(AVERROR_EXIT);
  if (turn_.IsNone()) return Scale(frame, width, height, bitmap);
  // Scaled to the stored picture's shape first, then turned to be shown.
  Bitmap32 stored;
  if (!Scale(frame, turn_.SwapsSides() ? height : width, turn_.SwapsSides() ? width : height, stored)) return false;
  bitmap = Turned(stored, turn_);
  return true;
}

int FrameGrabber::GetBuffer(AVCodecContext* context, AVFrame* frame, int flags) {
  const int result = avcodec_default_get_buffer2(context, frame, flags);
  if (result == AVERROR(ENOMEM)) static_cast<FrameGrabber*>(context->opaque)->out_of_memory_ = true;
  return result;
}

bool FrameGrabber::Scale(const AVFrame* frame, std::int32_t width, std::int32_t height, Bitmap32& bitmap) {
  bool full_range = frame->color_range == AVCOL_RANGE_JPEG;
  const AVPixelFormat source_format = WithoutRangeAlias(static_cast<AVPixelFormat>(frame->format), full_range);
  // RGB32 is one native-endian 0xAARRGGBB word per pixel, Bitmap32's layout.
  scaler_.reset(sws_getCachedContext(scaler_.release(), frame->width, frame->height, source_format, width, height,
                                     AV_PIX_FMT_RGB32, SWS_BICUBIC, nullptr, nullptr, nullptr));
  // Decoded formats all convert to RGB32: a scaler that cannot be made lacks memory.
  if (!scaler_) throw FFmpegError(AVERROR(ENOMEM));
  const int* matrix = sws_getCoefficients(ColorMatrixOf(frame->colorspace));
  sws_setColorspaceDetails(scaler_.get(), matrix, full_range ? 1 : 0, sws_getCoefficients(SWS_CS_DEFAULT), 1, 0,
                           1 << 16, 1 << 16);
  // The scaler writes every pixel: a bitmap of that size already is not cleared first.
  if (bitmap.Width() != width || bitmap.Height() != height) bitmap.SetSize(width, height);
  ScaleToBitmap(scaler_.get(), frame->data, frame->linesize, frame->height, bitmap);
  return true;
}

}  // namespace kesta
