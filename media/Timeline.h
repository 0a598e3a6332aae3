#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "media/MediaDetector.h"

struct AVFormatContext;
struct AVPacket;
struct AVStream;

namespace kesta {

class MovieInput;

// The time line of a movie's video stream as a player plays it: where its
// pictures start and end, how many there are, and, for a stream whose clock
// jumps (recordings joined end to end, stamps that start again), the parts
// played one after the other with times running on across each join.
//
// The container's own claims are used where they can be trusted (MP4 and AVI
// sample tables, a Matroska or ASF length its last packets agree with); the
// packets' times are read where they cannot (no length, a length the last
// packets contradict, a transport or program stream, a variable or unknown
// rate). Only packets are read, never pictures. Times are in the stream's time
// base, "continuous" meaning on the joined time line.
class Timeline {
public:
  // Reads the stream's time line and leaves the input at its start. Throws
  // FFmpegError when the input fails or runs out of time.
  Timeline(MovieInput& input, AVStream* stream);
  // The time line the container claims, read from nothing: for a stream whose packets could not be read.
  explicit Timeline(AVStream* stream);

  // Whether the packets' times were read (the container could not be trusted).
  bool Scanned() const { return scanned_; }
  // Whether the clock jumps: more than one part.
  bool Joined() const { return parts_.size() > 1; }
  // Seconds from the first picture shown to the end of the last; empty when
  // the container's claim stands (not scanned) or nothing could be read.
  std::optional<double> Length() const;
  // Pictures shown; empty when the container's claim stands (unless its
  // sample table lists pictures an edit list hides: then those it shows).
  std::optional<std::int64_t> FrameCount() const;
  // The stream's frame rate: the container's when it is one, else the one
  // the pictures keep (a millisecond clock's 1000 is no frame rate).
  const MovieRate& Rate() const { return rate_; }
  // The rate when it was worked out from the pictures rather than taken from the container.
  std::optional<MovieRate> RateOfPictures() const {
    return rate_from_pictures_ ? std::optional<MovieRate>(rate_) : std::nullopt;
  }

  // The position from 0 of the picture that starts at continuous time pts
  // (the nearest listed start), when the pictures' starts were listed (a
  // scanned stream of varying rate); empty otherwise.
  std::optional<std::int64_t> PositionOf(std::int64_t pts) const;
  // The listed start that follows the picture starting at pts; empty when
  // unlisted or the last.
  std::optional<std::int64_t> NextStartAfter(std::int64_t pts) const;

  // A keyframe packet a joined stream can be entered at by its byte position.
  struct SeekPoint {
    std::int64_t pos = -1;
    std::int64_t pts = 0;  // continuous
    std::size_t part = 0;
    // Where the demuxer's own index entry for it points (a Matroska cluster); -1 when it has none.
    std::int64_t entry_pos = -1;
    std::int64_t own_stamp = 0;  // its stamp as the container stores it
    std::int64_t dts = 0;        // continuous
  };
  // The last keyframe at or before continuous time pts (the first when none
  // is); empty when the stream is not joined.
  std::optional<SeekPoint> SeekPointFor(std::int64_t pts) const;

  // The start of the last keyframe the scan listed at or before continuous
  // time pts; empty when the stream was not scanned or none is listed there.
  std::optional<std::int64_t> ScannedKeyframeFor(std::int64_t pts) const;

  // When the listed keyframe decoded nearest continuous time dts is shown,
  // for a scanned stream; empty when none lies within half the distance to
  // its neighbours. A program stream's packets often carry no presentation
  // stamp, and after a seek the demuxer's guess of their decoding time may
  // be off by a few frames; the scan worked both out from every packet.
  std::optional<std::int64_t> KeyframeShown(std::int64_t dts) const;
  // The start of the listed picture on screen at continuous time pts; empty when unlisted.
  std::optional<std::int64_t> StartOnScreen(std::int64_t pts) const;

  // Whether the demuxer starts reading at any packet's byte position
  // (transport and program streams); other demuxers are sought by their own
  // stamps, and the reader goes on to the keyframe's position.
  static bool SeeksByPosition(const AVFormatContext* format);
  // Seeks the input to a keyframe of a joined stream, at or before it. The
  // demuxer's index is told where the keyframe's stamp lies first, as
  // another part with the same stamps may have taken its entry.
  void SeekTo(AVFormatContext* format, const SeekPoint& key) const;

  // Moves a packet read in file order onto the continuous time line. `part`
  // is the caller's idea of the part being read; it is updated from the
  // packet's byte position where that is known.
  void Place(AVPacket* packet, std::size_t& part) const;

private:
  struct Part {
    std::int64_t first_pos = -1;  // byte position of its first packet
    std::int64_t offset = 0;      // added to its stamps to put them on the continuous line
  };

  bool NeedsScan(MovieInput& input);
  // The stamps of the first packets, read from where the input stands (its
  // start) before any seek; notes the first keyframe and rewinds to it.
  std::vector<std::int64_t> ReadFirstStamps(MovieInput& input);
  void CountListedPictures(const AVFormatContext* format);
  // Whether the stamps (in any order) lie one frame of the rate apart.
  bool Steady(std::vector<std::int64_t> stamps) const;
  void Scan(MovieInput& input);
  void RateFromPictures();
  void Rewind(MovieInput& input);

  AVStream* stream_;
  bool scanned_ = false;
  bool rate_from_pictures_ = false;
  MovieRate rate_;
  std::int64_t frame_duration_ = 1;
  std::vector<Part> parts_{Part{}};
  std::vector<SeekPoint> keyframes_;
  std::vector<std::int64_t> starts_;  // sorted continuous starts, listed for a stream of varying rate
  std::int64_t origin_ = 0;
  std::optional<std::int64_t> end_;
  std::int64_t frame_count_ = 0;
  std::int64_t first_raw_ = 0;  // the first packet's own stamp, for rewinding
  std::optional<std::int64_t> listed_count_;  // a sample table's shown pictures, where an edit list hides some
  std::optional<SeekPoint> start_key_;  // the file's first keyframe, read before any seek
};

}  // namespace kesta
