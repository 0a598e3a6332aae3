// Quick look: FrameGrabber's grab of the keyframe nearest a time. Only
// packets are read to find the keyframes around the time; only the chosen
// keyframe is decoded.
#include <algorithm>
#include <cmath>
#include <optional>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "media/FFmpegError.h"
#include "media/FFmpegPtr.h"
#include "media/FrameGrabber.h"
#include "media/FrameSizeLimits.h"
#include "media/MovieInput.h"
#include "media/Timeline.h"

namespace kesta {
namespace {

std::int64_t TimestampOf(const AVPacket* packet) {
  return packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
}

}  // namespace

bool FrameGrabber::GrabNearestKeyframe(double seconds, std::int32_t width, std::int32_t height, Bitmap32& bitmap) {
  if (width <= 0 || height <= 0) return false;
  input_.StartOperation();
  const std::int64_t limit = LimitFor(seconds);
  keyframe_grabbed_ = true;
  if (!keys_.Bracket(limit)) {
    try {
      FindKeyframesAround(limit);
    } catch (...) {
      shown_.valid = false;
      keys_.has_before = keys_.has_after = false;
      throw;
    }
  }
  const KeyframesAround& keys = keys_;
  // Packets without timestamps cannot be placed in time: the exact frame it is.
  if (!keys.has_before && !keys.has_after) return Grab(seconds, width, height, bitmap);

  bool take_after = !keys.has_before;
  if (keys.has_before && keys.has_after) {
    // Distances count from the start of the frame on screen at the time, so
    // a movie whose every frame is a keyframe gives exactly that frame.
    double on_screen = seconds;
    if (rate_.constant && rate_.num > 0) {
      on_screen = std::floor(seconds * rate_.Value() + 1e-6) * rate_.den / rate_.num;
    } else if (const std::optional<std::int64_t> start = timeline_.StartOnScreen(limit)) {
      on_screen = Describe(*start, seconds).start;
    }
    const double behind = on_screen - Describe(keys.before_pts, seconds).start;
    const double ahead = Describe(keys.after_pts, seconds).start - on_screen;
    take_after = ahead < behind - 1e-9;  // a tie, to the rounding of the times, goes behind
  }
  AVPacket* chosen = take_after ? keys.after.get() : keys.before.get();
  const std::int64_t chosen_pts = take_after ? keys.after_pts : keys.before_pts;
  // A blank-frame search asks for times around one keyframe many times over: it is decoded once.
  if (!shown_.valid || shown_.pts != chosen_pts) {
    shown_.valid = false;
    if (!DecodeKeyframe(chosen, chosen_pts)) return false;
  }
  if (!FrameSizeAllowed(shown_.frame->width, shown_.frame->height) || !FrameSizeAllowed(width, height)) return false;
  if (!ConvertOnce(shown_, width, height, bitmap)) return false;
  ++grabs_;
  ended_ = false;
  last_shown_ = Describe(shown_.pts, seconds);
  // Past the last packet, while the container says the stream goes on: the rest is unreadable.
  const std::int64_t read_end = keys.last_end;
  last_shown_.past_readable_end = keys.hit_end && !keys.has_after && stated_end_ != INT64_MAX &&
                                  limit >= read_end && stated_end_ - read_end > end_slack_;
  return true;
}

void FrameGrabber::FindKeyframesAround(std::int64_t limit) {
  // As in SeekTo: without a trustworthy index aim one keyframe gap early,
  // and start further back while no keyframe at or before the time is found.
  std::int64_t target = std::max(origin_, IndexListsKeyframes() ? limit : limit - keyframe_gap_);
  std::int64_t step = std::max(keyframe_gap_, av_rescale_q(1, AVRational{1, 1}, stream_->time_base));
  while (true) {
    Seek(target);
    ScanKeyframes(limit);
    if (keys_.has_before || target < origin_) return;
    target = target > origin_ ? std::max(origin_, target - step) : origin_ - step;
    step *= 2;
  }
}

void FrameGrabber::ScanKeyframes(std::int64_t limit) {
  KeyframesAround& found = keys_;
  found.has_before = false;
  found.has_after = false;
  found.hit_end = false;
  found.last_end = INT64_MIN;
  // Files the keyframe shown at `timestamp`; true once it is the first after the time.
  const auto file_keyframe = [&](AVPacket* packet, std::int64_t timestamp) {
    if (timestamp > limit) {
      av_packet_unref(found.after.get());
      av_packet_move_ref(found.after.get(), packet);
      found.after_pts = timestamp;
      found.has_after = true;
      return true;
    }
    if (!found.has_before || timestamp > found.before_pts) {
      av_packet_unref(found.before.get());
      av_packet_move_ref(found.before.get(), packet);
      found.before_pts = timestamp;
      found.has_before = true;
    } else {
      av_packet_unref(packet);
    }
    return false;
  };
  // A keyframe of a stream that reorders its pictures, in a packet without a
  // presentation stamp (AVI), is shown when the next reference picture is
  // decoded: it waits for that picture's packet.
  const bool reorders = stream_->codecpar->video_delay > 0;
  PacketPtr waiting = NewPacket();
  bool is_waiting = false;
  while (true) {
    if (!ReadPacket()) {
      found.hit_end = true;
      if (is_waiting) file_keyframe(waiting.get(), found.last_end);
      return;
    }
    AVPacket* packet = packet_.get();
    const bool reference = packet->pts == AV_NOPTS_VALUE || packet->pts != packet->dts;
    if (is_waiting && reference && packet->dts != AV_NOPTS_VALUE) {
      is_waiting = false;
      if (file_keyframe(waiting.get(), packet->dts)) {
        av_packet_unref(packet);
        return;
      }
    }
    std::int64_t timestamp = TimestampOf(packet);
    std::optional<std::int64_t> shown;
    if ((packet->flags & AV_PKT_FLAG_KEY) != 0 && packet->dts != AV_NOPTS_VALUE) shown = timeline_.KeyframeShown(packet->dts);
    if (shown) timestamp = *shown;
    if (timestamp != AV_NOPTS_VALUE) {
      found.last_end = std::max(found.last_end, timestamp + std::max<std::int64_t>(packet->duration, frame_duration_));
    }
    // A keyframe an edit list cuts off is never shown.
    if ((packet->flags & AV_PKT_FLAG_KEY) == 0 || (packet->flags & AV_PKT_FLAG_DISCARD) != 0 || timestamp == AV_NOPTS_VALUE) {
      av_packet_unref(packet);
      continue;
    }
    if (reorders && !shown && packet->pts == AV_NOPTS_VALUE) {
      av_packet_unref(waiting.get());
      av_packet_move_ref(waiting.get(), packet);
      is_waiting = true;
      continue;
    }
    if (file_keyframe(packet, timestamp)) return;
  }
}

bool FrameGrabber::DecodeKeyframe(AVPacket* packet, std::int64_t shown_pts) {
  AVCodecContext* decoder = decoder_.get();
  avcodec_flush_buffers(decoder);
  decoder->skip_frame = AVDISCARD_DEFAULT;
  bool decoded = false;
  // The packet, then the end of the stream: the decoder hands out its one
  // picture now, however many threads hold frames back.
  if (avcodec_send_packet(decoder, packet) >= 0 && avcodec_send_packet(decoder, nullptr) >= 0) {
    AVFrame* frame = shown_.frame.get();
    while (!decoded) {
      if (input_.TimeUp()) throw FFmpegError(AVERROR_EXIT);
      if (avcodec_receive_frame(decoder, frame) != 0) break;
      ++frames_decoded_;
      // A frame the decoder could only partly rebuild is no picture of the movie.
      if ((frame->flags & AV_FRAME_FLAG_CORRUPT) != 0 || frame->decode_error_flags != 0) continue;
      // A lone picture's own stamp may be its decoding time: when it is shown was worked out from the packets.
      shown_.pts = shown_pts;
      decoded = true;
    }
  }
  avcodec_flush_buffers(decoder);  // out of the drained state, for the next packet
  shown_.valid = decoded;
  return decoded;
}

}  // namespace kesta
