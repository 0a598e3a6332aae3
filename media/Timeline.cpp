#include "media/Timeline.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "media/FFmpegError.h"
#include "media/MovieInput.h"
#include "media/StreamMapping.h"
#include "media/StreamRate.h"

namespace kesta {
namespace {

constexpr std::int64_t kBytesPerBudget = std::int64_t{256} << 20;
// Packets read from the start to see whether the rate is steady.
constexpr std::size_t kSampledPackets = 64;

bool Valid(AVRational rate) { return rate.num > 0 && rate.den > 0; }

struct PacketTimes {
  std::int64_t dts = 0;
  std::int64_t pts = 0;
  std::int64_t pos = -1;
  bool key = false;
  std::int64_t own_stamp = 0;   // as stored, before the move onto the continuous line
  std::int64_t entry_pos = -1;  // see Timeline::SeekPoint
};

std::int64_t TimestampOf(const AVPacket* packet) {
  return packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
}

std::int64_t DecodeStampOf(const AVPacket* packet) {
  return packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
}

// Containers whose sample tables list every picture with its time: players
// take them at their word, and so does Kesta.
bool HasSampleTable(const AVFormatContext* format) {
  const std::string_view name = format->iformat->name;
  return name.starts_with("mov,") || name == "avi";
}

// Clocks that may jump (transport and program streams, Ogg): their times are
// only known by reading them.
bool ClockMayJump(const AVFormatContext* format) { return (format->iformat->flags & AVFMT_TS_DISCONT) != 0; }

// A "rate" that is the container's fine clock (ASF's and Matroska's
// milliseconds) tells nothing of the pictures; a clock that ticks once a
// frame (AVI's, Ogg's) is the rate.
bool IsClockRate(AVRational rate, AVRational time_base) {
  return av_q2d(time_base) <= 1e-3 && std::fabs(av_q2d(rate) * av_q2d(time_base) - 1.0) < 1e-6;
}

// The usual rate nearest `rate`, whole or of the NTSC family (n x 1000 /
// 1001), when it is within the rounding of a millisecond clock; else `rate` itself.
AVRational SnappedRate(double rate) {
  const double whole = std::round(rate);
  const double ntsc = std::round(rate * 1.001);
  const double whole_error = whole > 0 ? std::fabs(rate / whole - 1.0) : 1.0;
  const double ntsc_error = ntsc > 0 ? std::fabs(rate * 1.001 / ntsc - 1.0) : 1.0;
  if (std::min(whole_error, ntsc_error) < 3e-4) {
    if (whole_error <= ntsc_error) return AVRational{static_cast<int>(whole), 1};
    return AVRational{static_cast<int>(ntsc * 1000), 1001};
  }
  return av_d2q(rate, 100000);
}

// A reference picture of a stream that reorders its pictures and whose
// packet carries no presentation stamp (MPEG video in a program stream) is
// shown when the next reference picture is decoded; a picture whose packet
// carries a stamp equal to its decoding stamp, or none of either, is no
// reference picture of such a stream. Fills every missing presentation stamp.
void FillShowTimes(std::vector<PacketTimes>& packets, std::int64_t end_stamp, bool reorders) {
  std::int64_t next_reference = end_stamp;
  for (auto times = packets.rbegin(); times != packets.rend(); ++times) {
    const bool missing = times->pts == AV_NOPTS_VALUE;
    if (missing) times->pts = reorders ? next_reference : times->dts;
    if (missing || times->pts != times->dts) next_reference = times->dts;
  }
}

// The position the demuxer's index entry for a keyframe packet it has just
// read points to (Matroska: its cluster); -1 when it made none.
std::int64_t EntryPosition(const AVPacket* packet, AVStream* stream) {
  const std::int64_t stamp = TimestampOf(packet);
  if (stamp == AV_NOPTS_VALUE) return -1;
  const int found = av_index_search_timestamp(stream, stamp, AVSEEK_FLAG_ANY);
  if (found < 0) return -1;
  const AVIndexEntry* entry = avformat_index_get_entry(stream, found);
  return entry->timestamp == stamp && entry->pos >= 0 && entry->pos <= packet->pos ? entry->pos : -1;
}

// Reads the next packet of the stream; false at the end.
bool ReadStreamPacket(MovieInput& input, const AVStream* stream, AVPacket* packet) {
  while (true) {
    if (input.TimeUp()) throw FFmpegError(AVERROR_EXIT);
    const int result = av_read_frame(input.Context(), packet);
    if (result == AVERROR_EXIT) throw FFmpegError(result);
    if (result < 0) return false;
    if (packet->stream_index == stream->index) return true;
    av_packet_unref(packet);
  }
}

// Only the stream's own packets are read while it is in force.
class OnlyStream {
public:
  OnlyStream(AVFormatContext* format, const AVStream* stream) : format_(format) {
    for (unsigned i = 0; i < format->nb_streams; ++i) {
      saved_.push_back(format->streams[i]->discard);
      if (format->streams[i] != stream) format->streams[i]->discard = AVDISCARD_ALL;
    }
  }
  ~OnlyStream() {
    for (unsigned i = 0; i < format_->nb_streams && i < saved_.size(); ++i) format_->streams[i]->discard = saved_[i];
  }
  OnlyStream(const OnlyStream&) = delete;
  OnlyStream& operator=(const OnlyStream&) = delete;

private:
  AVFormatContext* format_;
  std::vector<AVDiscard> saved_;
};

}  // namespace

Timeline::Timeline(AVStream* stream) : stream_(stream), rate_(StreamRateOf(stream)) {
  const AVRational rate = Valid(stream->r_frame_rate) ? stream->r_frame_rate : stream->avg_frame_rate;
  if (Valid(rate)) frame_duration_ = std::max<std::int64_t>(1, av_rescale_q(1, av_inv_q(rate), stream->time_base));
  if (stream->start_time != AV_NOPTS_VALUE) first_raw_ = stream->start_time;
}

Timeline::Timeline(MovieInput& input, AVStream* stream) : Timeline(stream) {
  input.StartOperation();
  OnlyStream only(input.Context(), stream);
  if (!NeedsScan(input)) {
    CountListedPictures(input.Context());
    return;
  }
  Scan(input);
  Rewind(input);
}

bool Timeline::NeedsScan(MovieInput& input) {
  AVFormatContext* format = input.Context();
  const AVRational base = stream_->time_base;
  // A picture file holds one picture, and an input that cannot seek could not be read again.
  if (IsImageDemuxer(format) || format->pb == nullptr || (format->pb->seekable & AVIO_SEEKABLE_NORMAL) == 0) return false;
  // A stream entered by its stamps is read from its start first, while the
  // demuxer still stands there: that start is where every later rewind goes.
  const bool by_stamps = !SeeksByPosition(format) && !HasSampleTable(format);
  const std::vector<std::int64_t> first_stamps = by_stamps ? ReadFirstStamps(input) : std::vector<std::int64_t>{};
  if (ClockMayJump(format)) return true;
  // Without a frame rate of its own, or at a varying one, the pictures' times say where each picture is.
  if (!Valid(stream_->r_frame_rate) || IsClockRate(stream_->r_frame_rate, base) || !rate_.constant) return true;
  std::int64_t stated_end = 0;
  if (stream_->duration != AV_NOPTS_VALUE && stream_->duration > 0) {
    stated_end = first_raw_ + stream_->duration;
  } else if (format->duration != AV_NOPTS_VALUE && format->duration > 0) {
    stated_end = first_raw_ + av_rescale_q(format->duration, AVRational{1, AV_TIME_BASE}, base);
  } else {
    return true;  // no stored length (a live recording)
  }
  const std::int64_t tolerance = std::max(3 * frame_duration_, av_rescale_q(1, AVRational{1, 2}, base));
  if (HasSampleTable(format)) {
    // The table lists every picture: a steady rate shows in it, and so does a
    // stated length its pictures do not fill (a claim of a million hours).
    std::vector<std::int64_t> stamps;
    const int count = avformat_index_get_entries_count(stream_);
    for (int i = 0; i < count; ++i) stamps.push_back(avformat_index_get_entry(stream_, i)->timestamp);
    if (stamps.empty()) return false;
    const std::int64_t listed_end = *std::max_element(stamps.begin(), stamps.end()) + frame_duration_;
    return !Steady(stamps) || stated_end - listed_end > tolerance;
  }
  // A rate that only holds on average (jittered stamps) shows in the first pictures.
  if (!Steady(first_stamps)) return true;
  PacketPtr packet = NewPacket();
  // The last packets must end where the container says the stream ends.
  if (av_seek_frame(format, stream_->index, stated_end, AVSEEK_FLAG_BACKWARD) < 0) return true;
  std::int64_t tail_end = AV_NOPTS_VALUE;
  while (ReadStreamPacket(input, stream_, packet.get())) {
    const std::int64_t stamp = TimestampOf(packet.get());
    if (stamp != AV_NOPTS_VALUE) {
      const std::int64_t end = stamp + std::max(packet->duration, frame_duration_);
      tail_end = tail_end == AV_NOPTS_VALUE ? end : std::max(tail_end, end);
    }
    av_packet_unref(packet.get());
  }
  Rewind(input);
  if (tail_end == AV_NOPTS_VALUE) return true;
  return std::llabs(tail_end - stated_end) > tolerance;
}

void Timeline::CountListedPictures(const AVFormatContext* format) {
  if (!HasSampleTable(format)) return;
  // An edit list that starts the movie mid-group leaves the pictures before
  // its start in the table, decoded but never shown.
  const int count = avformat_index_get_entries_count(stream_);
  int hidden = 0;
  for (int i = 0; i < count; ++i) hidden += (avformat_index_get_entry(stream_, i)->flags & AVINDEX_DISCARD_FRAME) != 0 ? 1 : 0;
  if (hidden > 0) listed_count_ = count - hidden;
}

std::vector<std::int64_t> Timeline::ReadFirstStamps(MovieInput& input) {
  PacketPtr packet = NewPacket();
  std::vector<std::int64_t> stamps;
  while (stamps.size() < kSampledPackets && ReadStreamPacket(input, stream_, packet.get())) {
    if (const std::int64_t stamp = TimestampOf(packet.get()); stamp != AV_NOPTS_VALUE) stamps.push_back(stamp);
    if (!start_key_ && (packet->flags & AV_PKT_FLAG_KEY) != 0) {
      start_key_ = SeekPoint{packet->pos, 0, 0, EntryPosition(packet.get(), stream_), TimestampOf(packet.get()), 0};
    }
    av_packet_unref(packet.get());
  }
  Rewind(input);
  return stamps;
}

bool Timeline::Steady(std::vector<std::int64_t> stamps) const {
  std::sort(stamps.begin(), stamps.end());
  // A tick of the clock and a hundredth of a frame absorb a container's rounding.
  const std::int64_t slack = 1 + frame_duration_ / 100;
  for (std::size_t i = 1; i < stamps.size(); ++i) {
    if (std::llabs(stamps[i] - stamps[i - 1] - frame_duration_) > slack) return false;
  }
  return true;
}

void Timeline::Scan(MovieInput& input) {
  AVFormatContext* format = input.Context();
  const AVRational base = stream_->time_base;
  Rewind(input);
  scanned_ = true;
  parts_.assign(1, Part{});
  const bool may_jump = ClockMayJump(format);
  // The command line player's rule: a jump of more than 10 s either way in a
  // clock that may jump, or any step back of more than a moment, starts a part
  // that follows the last picture.
  const std::int64_t jump = av_rescale_q(10, AVRational{1, 1}, base);
  const std::int64_t moment = std::max(4 * frame_duration_, av_rescale_q(1, AVRational{1, 10}, base));

  // Every packet in file order, its stamps moved onto the continuous line.
  std::vector<PacketTimes> packets;
  PacketPtr packet = NewPacket();
  bool first_raw_known = false;
  std::int64_t offset = 0;
  std::int64_t next_stamp = 0;
  std::int64_t latest = INT64_MIN;
  std::int64_t latest_shown = INT64_MIN;
  std::int64_t budget_from = 0;
  while (ReadStreamPacket(input, stream_, packet.get())) {
    // Reading a long recording takes time in proportion to its size: each stretch read earns a fresh budget.
    if (packet->pos > budget_from + kBytesPerBudget) {
      budget_from = packet->pos;
      input.StartOperation();
    }
    PacketTimes times{DecodeStampOf(packet.get()), packet->pts, packet->pos, (packet->flags & AV_PKT_FLAG_KEY) != 0};
    times.own_stamp = TimestampOf(packet.get());
    if (times.key && !may_jump) times.entry_pos = EntryPosition(packet.get(), stream_);
    const std::int64_t duration = packet->duration > 0 ? packet->duration : frame_duration_;
    av_packet_unref(packet.get());
    if (times.dts == AV_NOPTS_VALUE) continue;  // a picture that cannot be placed in time
    if (!first_raw_known) {
      first_raw_ = times.dts;
      first_raw_known = true;
    }
    std::int64_t stamp = times.dts + offset;
    if (!packets.empty()) {
      const std::int64_t delta = stamp - next_stamp;
      if ((may_jump && (delta > jump || delta < -jump)) || stamp + moment < latest) {
        // The part's first picture follows the last one shown; without its
        // presentation stamp, its decoding follows the last one decoded.
        const bool shown_known = times.pts != AV_NOPTS_VALUE && latest_shown != INT64_MIN;
        offset = shown_known ? latest_shown + frame_duration_ - times.pts : offset - delta;
        stamp = times.dts + offset;
        parts_.push_back(Part{times.pos, offset});
      }
    }
    next_stamp = stamp + duration;
    latest = std::max(latest, stamp);
    times.dts = stamp;
    if (times.pts != AV_NOPTS_VALUE) {
      times.pts += offset;
      latest_shown = std::max(latest_shown, times.pts);
    }
    packets.push_back(times);
  }
  FillShowTimes(packets, next_stamp, stream_->codecpar->video_delay > 0);

  std::vector<std::int64_t> starts;
  std::optional<std::int64_t> first_key;
  std::size_t part = 0;
  for (const PacketTimes& times : packets) {
    while (part + 1 < parts_.size() && times.pos >= 0 && parts_[part + 1].first_pos >= 0 && times.pos >= parts_[part + 1].first_pos) ++part;
    if (times.key) keyframes_.push_back(SeekPoint{times.pos, times.pts, part, times.entry_pos, times.own_stamp, times.dts});
    if (times.key && !first_key) first_key = times.pts;
    // Pictures before the first keyframe, or shown before it, are never shown.
    if (!first_key || times.pts < *first_key) continue;
    starts.push_back(times.pts);
  }
  origin_ = first_key.value_or(0);
  frame_count_ = static_cast<std::int64_t>(starts.size());
  std::sort(starts.begin(), starts.end());
  starts_ = std::move(starts);
  RateFromPictures();
  // The last picture lasts one frame of the stream's rate; of a varying rate, as long as the one before it.
  if (!starts_.empty()) {
    const std::size_t n = starts_.size();
    end_ = starts_.back() + (!rate_.constant && n >= 2 ? starts_[n - 1] - starts_[n - 2] : frame_duration_);
  }
  if (rate_.constant) starts_.clear();  // positions follow from the rate
}

void Timeline::RateFromPictures() {
  const AVRational base = stream_->time_base;
  const bool container_rate = Valid(stream_->r_frame_rate) && !IsClockRate(stream_->r_frame_rate, base);
  if (starts_.size() < 2) return;
  const double span = static_cast<double>(starts_.back() - starts_.front()) * av_q2d(base);
  if (span <= 0) return;
  const double gap = span / static_cast<double>(starts_.size() - 1);
  // Steady when every step is the mean step within a tick of the clock and a hundredth of a frame.
  const double slack = av_q2d(base) + gap / 100;
  bool steady = true;
  for (std::size_t i = 1; i < starts_.size() && steady; ++i) {
    steady = std::fabs(static_cast<double>(starts_[i] - starts_[i - 1]) * av_q2d(base) - gap) <= slack;
  }
  if (container_rate && rate_.constant == steady) return;
  const AVRational rate = SnappedRate(1.0 / gap);
  rate_ = MovieRate{rate.num, rate.den, steady};
  rate_from_pictures_ = true;
  if (steady) frame_duration_ = std::max<std::int64_t>(1, av_rescale_q(1, av_inv_q(rate), base));
}

void Timeline::Rewind(MovieInput& input) {
  AVFormatContext* format = input.Context();
  // Byte positions are the one sure way back to the start of a clock that jumps.
  if (SeeksByPosition(format) && av_seek_frame(format, -1, 0, AVSEEK_FLAG_BYTE) >= 0) return;
  if (Joined() && !keyframes_.empty()) {
    SeekTo(format, keyframes_.front());
    return;
  }
  // Stamps that start again may have left the demuxer's index entry for the
  // first stamp pointing into a later part.
  if (start_key_ && start_key_->entry_pos >= 0 && start_key_->own_stamp != AV_NOPTS_VALUE) {
    SeekTo(format, *start_key_);
    return;
  }
  if (av_seek_frame(format, stream_->index, first_raw_, AVSEEK_FLAG_BACKWARD) >= 0) return;
  CheckAV(avformat_seek_file(format, stream_->index, INT64_MIN, first_raw_, first_raw_, 0));
}

std::optional<double> Timeline::Length() const {
  if (!scanned_ || !end_) return std::nullopt;
  return std::max<double>(0.0, static_cast<double>(*end_ - origin_) * av_q2d(stream_->time_base));
}

std::optional<std::int64_t> Timeline::FrameCount() const {
  if (!scanned_) return listed_count_;
  return frame_count_;
}

std::optional<std::int64_t> Timeline::PositionOf(std::int64_t pts) const {
  if (starts_.empty()) return std::nullopt;
  const auto after = std::upper_bound(starts_.begin(), starts_.end(), pts);
  if (after == starts_.begin()) return 0;
  auto nearest = after - 1;
  if (after != starts_.end() && *after - pts < pts - *nearest) nearest = after;
  return nearest - starts_.begin();
}

std::optional<std::int64_t> Timeline::NextStartAfter(std::int64_t pts) const {
  const auto after = std::upper_bound(starts_.begin(), starts_.end(), pts);
  if (after == starts_.end()) return std::nullopt;
  return *after;
}

bool Timeline::SeeksByPosition(const AVFormatContext* format) {
  return ClockMayJump(format) && (format->iformat->flags & AVFMT_NO_BYTE_SEEK) == 0;
}

void Timeline::SeekTo(AVFormatContext* format, const SeekPoint& key) const {
  if (SeeksByPosition(format)) {
    CheckAV(av_seek_frame(format, stream_->index, key.pos, AVSEEK_FLAG_BYTE));
    return;
  }
  const std::int64_t own_stamp = key.own_stamp;
  if (key.entry_pos >= 0) av_add_index_entry(stream_, key.entry_pos, own_stamp, 0, 0, AVINDEX_KEYFRAME);
  CheckAV(av_seek_frame(format, stream_->index, own_stamp, AVSEEK_FLAG_BACKWARD));
}

std::optional<Timeline::SeekPoint> Timeline::SeekPointFor(std::int64_t pts) const {
  if (!Joined()) return std::nullopt;
  // Only a keyframe whose place in the file is known can be entered.
  std::optional<SeekPoint> found;
  for (const SeekPoint& key : keyframes_) {
    if (key.pos < 0) continue;
    if (found && key.pts > pts) break;
    found = key;
  }
  return found;
}

std::optional<std::int64_t> Timeline::ScannedKeyframeFor(std::int64_t pts) const {
  // Keyframes are listed in file order, which is the order they are shown in.
  const auto after = std::upper_bound(keyframes_.begin(), keyframes_.end(), pts,
                                      [](std::int64_t value, const SeekPoint& key) { return value < key.pts; });
  if (after == keyframes_.begin()) return std::nullopt;
  return (after - 1)->pts;
}

std::optional<std::int64_t> Timeline::KeyframeShown(std::int64_t dts) const {
  const auto after = std::lower_bound(keyframes_.begin(), keyframes_.end(), dts,
                                      [](const SeekPoint& key, std::int64_t value) { return key.dts < value; });
  auto nearest = after;
  if (after == keyframes_.end() || (after != keyframes_.begin() && dts - (after - 1)->dts < after->dts - dts)) {
    if (after == keyframes_.begin()) return std::nullopt;
    nearest = after - 1;
  }
  const std::int64_t distance = std::llabs(nearest->dts - dts);
  if (nearest != keyframes_.begin() && 2 * distance >= nearest->dts - (nearest - 1)->dts) return std::nullopt;
  if (nearest + 1 != keyframes_.end() && 2 * distance >= (nearest + 1)->dts - nearest->dts) return std::nullopt;
  return nearest->pts;
}

std::optional<std::int64_t> Timeline::StartOnScreen(std::int64_t pts) const {
  const auto after = std::upper_bound(starts_.begin(), starts_.end(), pts);
  if (after == starts_.begin()) return std::nullopt;
  return *(after - 1);
}

void Timeline::Place(AVPacket* packet, std::size_t& part) const {
  if (!Joined()) return;
  if (packet->pos >= 0) {
    part = 0;
    while (part + 1 < parts_.size() && parts_[part + 1].first_pos >= 0 && parts_[part + 1].first_pos <= packet->pos) ++part;
  }
  const std::int64_t offset = parts_[std::min(part, parts_.size() - 1)].offset;
  if (packet->pts != AV_NOPTS_VALUE) packet->pts += offset;
  if (packet->dts != AV_NOPTS_VALUE) packet->dts += offset;
}

}  // namespace kesta
