#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "graphics/Bitmap32.h"
#include "media/FFmpegPtr.h"
#include "media/MediaDetector.h"
#include "media/PictureFilter.h"
#include "media/PictureOutput.h"
#include "media/PictureTurn.h"

struct AVPacket;
struct AVStream;

namespace kesta {

class MovieInput;
class Timeline;

// Exact pictures of one video stream by time, for a series of grabs that
// mostly move forward. The decoder stays open between grabs; it seeks only when
// a keyframe lies between what it has decoded and the next target (or the
// target lies behind), and otherwise decodes forward. Only the wanted frame is
// converted; at most two decoded frames are held.
class FrameGrabber {
public:
  // Opens a decoder for the stream on decoder_threads threads (0: one per
  // core); times are those of the stream's timeline, which must outlive the
  // grabber. Throws FFmpegError.
  FrameGrabber(MovieInput& input, const Timeline& timeline, int stream_index, int decoder_threads);
  ~FrameGrabber();
  FrameGrabber(const FrameGrabber&) = delete;
  FrameGrabber& operator=(const FrameGrabber&) = delete;

  // The frame on screen `seconds` after the stream's first frame (the last
  // frame shown at or before that time; the last frame for a time past the
  // end), as shown (deinterlaced, tone-mapped, turned upright), converted to
  // width x height into bitmap. False, with bitmap
  // untouched, when no frame can be decoded. Throws FFmpegError when the
  // operation runs out of time or the input fails. Next: the time of the grab
  // planned after this one, if known; frames no other frame refers to that
  // lie between the two are then not decoded (a later grab among them
  // decodes them afresh).
  bool Grab(double seconds, std::int32_t width, std::int32_t height, Bitmap32& bitmap,
            std::optional<double> next = std::nullopt);
  // Quick look: the keyframe nearest the frame on screen at `seconds` (that
  // frame itself when it is a keyframe; else the keyframe behind or ahead,
  // whichever starts closer; the one behind at equal distance), decoding only that
  // frame, as shown and converted like Grab's. LastShown then names the
  // keyframe. Falls back to Grab when the movie's packets carry no
  // timestamps. Same errors as Grab.
  bool GrabNearestKeyframe(double seconds, std::int32_t width, std::int32_t height, Bitmap32& bitmap);
  // The size grabs deliver their pictures at (see DeliverPicture); none: width x height.
  void SetOutput(const std::optional<PictureOutput>& output) { output_ = output; }
  // The frame the last successful Grab delivered, and whether it was blank at width x height.
  const ShownFrame& LastShown() const { return last_shown_; }
  bool LastBlank() const { return last_blank_; }
  // Pictures decoded and pictures converted so far: a grab of the picture
  // already held adds to neither.
  std::int64_t FramesDecoded() const { return frames_decoded_; }
  std::int64_t PicturesConverted() const { return pictures_converted_; }
  // The stream's own frame rate, by which frames are numbered.
  const MovieRate& Rate() const { return rate_; }
  // Where a Grab of `seconds` begins decoding when it seeks: the start of the
  // keyframe at or before the frame on screen then, in seconds from the first
  // frame (below 0 for a keyframe an edit list hides), as the timeline or the
  // demuxer's index lists it, reading no packet. Empty when neither lists keyframes.
  std::optional<double> KeyframeStartFor(double seconds);

private:
  struct Decoded {
    FramePtr frame;
    std::int64_t pts = 0;
    bool valid = false;
  };

  // The latest timestamp a frame on screen at `seconds` may carry.
  std::int64_t LimitFor(double seconds) const;
  // The frame index of a timestamp at the stream's own rate (the nearest frame slot).
  std::int64_t IndexOf(std::int64_t pts) const;
  ShownFrame Describe(std::int64_t pts, double seconds) const;
  bool ShouldSeek(std::int64_t limit);
  // The start of the last keyframe at or before limit that a joined stream's
  // timeline or a trustworthy index lists; empty when none does.
  std::optional<std::int64_t> ListedKeyframeFor(std::int64_t limit);
  // Notes how the index stamps the first keyframe read: by its decoding time
  // (an MP4 sample table) or by its start (Matroska's cues).
  void NoteIndexStamp(const AVPacket* packet);
  // Whether the demuxer's index tells keyframes apart from other frames, as far as it is read.
  bool IndexListsKeyframes();
  // Seeks to a keyframe whose frame is at or before limit and leaves it as the next frame.
  void SeekTo(std::int64_t limit);
  void Seek(std::int64_t timestamp);
  // Moves the shown frame forward to the last frame at or before limit.
  void Advance(std::int64_t limit);
  // Decodes the next frame in display order into next_; false at the end of the stream.
  bool DecodeNext();
  bool ReadPacket();
  // The frame as shown (filtered, turned upright) at width x height.
  // The keyframe packets around a time, each held with its timestamp.
  struct KeyframesAround {
    PacketPtr before;  // the last keyframe at or before the time
    PacketPtr after;   // the first keyframe after it
    std::int64_t before_pts = 0;
    std::int64_t after_pts = 0;
    bool has_before = false;
    bool has_after = false;
    // The packets ran out before a keyframe after the time; last_end is where the last one read ends.
    bool hit_end = false;
    std::int64_t last_end = INT64_MIN;
    // Whether the keyframes found for one time are those of limit too.
    bool Bracket(std::int64_t limit) const {
      return has_before && limit >= before_pts && (has_after ? limit < after_pts : hit_end);
    }
  };
  // Reads the keyframe packets nearest limit into keys_: the last at or before it and the first after it.
  void FindKeyframesAround(std::int64_t limit);
  void ScanKeyframes(std::int64_t limit);
  // Decodes the single keyframe packet, shown at shown_pts, into shown_; false when it gives no whole picture.
  bool DecodeKeyframe(AVPacket* packet, std::int64_t shown_pts);
  bool Convert(const AVFrame* decoded, std::int32_t width, std::int32_t height, Bitmap32& bitmap);
  // The picture converted (kept, so a grab of the same picture at the same
  // size converts nothing), then delivered into bitmap.
  bool ConvertOnce(const Decoded& picture, std::int32_t width, std::int32_t height, Bitmap32& bitmap);
  bool Scale(const AVFrame* frame, std::int32_t width, std::int32_t height, Bitmap32& bitmap);

  MovieInput& input_;
  const Timeline& timeline_;
  std::size_t part_ = 0;  // the part of a joined stream being read
  // After a seek in a joined stream by its own stamps: packets before the keyframe's position are passed over.
  std::int64_t skip_to_pos_ = -1;
  AVStream* stream_;
  // Picture buffers come through here: a decoder that gets none for want of
  // memory (some say so only in their log) ends the grab, not with a damaged picture.
  static int GetBuffer(AVCodecContext* context, AVFrame* frame, int flags);

  CodecContextPtr decoder_;
  std::atomic<bool> out_of_memory_{false};
  PacketPtr packet_;
  SwsContextPtr scaler_;
  PictureTurn turn_;
  PictureFilter filter_;
  Decoded shown_;
  Decoded next_;
  MovieRate rate_;
  ShownFrame last_shown_;
  std::int64_t stated_end_ = INT64_MAX;  // where the container says the stream ends, in time base units
  std::int64_t end_slack_ = 0;           // how far short of that the pictures may end without damage
  std::int64_t origin_ = 0;         // pts of the stream's first frame
  std::int64_t frame_duration_ = 1;  // in stream time base units
  std::int64_t keyframe_gap_ = 0;    // largest distance seen between keyframe packets
  std::int64_t last_keyframe_ = 0;
  bool last_keyframe_known_ = false;
  bool skip_nonref_allowed_ = false;
  bool index_lists_keyframes_ = false;
  // Added to an index entry's stamp, it gives its keyframe's start: the
  // keyframe's reordering delay for an index of decoding times, else 0.
  std::int64_t index_to_start_ = 0;
  bool index_stamp_noted_ = false;
  int index_entries_checked_ = -1;
  bool keyframe_packets_seen_ = false;  // the demuxer flags keyframe packets
  bool awaiting_key_packet_ = false;    // after a seek, until a keyframe packet is read
  bool awaiting_keyframe_ = false;  // after a seek, until a keyframe comes out
  bool hidden_keyframe_sent_ = false;  // since the seek, a keyframe the container marks as not shown
  // After a seek, frames before the keyframe are leftovers. Before any seek
  // nothing is: timestamps may be negative (a clock unwrapped across its wrap).
  std::int64_t seek_floor_ = INT64_MIN;
  std::int64_t frames_decoded_ = 0;
  std::int64_t pictures_converted_ = 0;
  // The last picture converted, kept so a grab of the same picture converts nothing.
  struct Converted {
    Bitmap32 bitmap;
    std::int64_t pts = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool valid = false;
  };
  Converted converted_;
  std::optional<PictureOutput> output_;
  bool last_blank_ = false;
  std::int64_t grabs_ = 0;
  bool draining_ = false;
  // A keyframe grab flushed the decoder and read ahead: the next Grab seeks afresh.
  bool keyframe_grabbed_ = false;
  // The keyframes around the last quick-look time: the next times between them need no reading.
  KeyframesAround keys_;
  bool ended_ = false;
  // Packets before this timestamp may skip non-reference frames: a later frame
  // still at or before the target replaces them.
  // Whether a packet's frame is one no other frame refers to and no grab needs:
  // before the target, or between it and the next planned one.
  bool Unwanted(const AVPacket* packet) const;
  // How far before a time a frame's timestamp must lie for a later frame to be on screen then.
  std::int64_t ShownMargin(const AVPacket* packet) const;
  // The target of the current grab and the next planned one (INT64_MIN: none).
  std::int64_t target_ = INT64_MIN;
  std::int64_t next_target_ = INT64_MIN;
};

}  // namespace kesta
