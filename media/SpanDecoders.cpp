#include "media/SpanDecoders.h"

#include <algorithm>

#include "core/Error.h"

namespace kesta {
namespace {

// Requests a decoder is sent ahead of its answers: enough to keep it busy while
// the caller composes, few enough that the rest of its span can still be shared.
constexpr std::size_t kAhead = 16;

}  // namespace

SpanDecoders::SpanDecoders(std::vector<double> seconds, std::int32_t width, std::int32_t height,
                           const SpanLayout& layout, std::vector<std::unique_ptr<DecoderProcess>> decoders,
                           const DecoderClock& clock)
    : seconds_(std::move(seconds)), width_(width), height_(height), layout_(layout), clock_(clock),
      places_(seconds_.size()) {
  const std::size_t count = decoders.size();
  for (std::size_t d = 0; d < count; ++d) {
    Decoder decoder;
    decoder.process = std::move(decoders[d]);
    decoder.process->ReservePictures(SlotAt(layout_.Slots).Offset);
    decoder.next = seconds_.size() * d / count;
    decoder.end = seconds_.size() * (d + 1) / count;
    for (std::int32_t slot = layout_.Slots - 1; slot >= 0; --slot) decoder.free_slots.push_back(slot);
    decoders_.push_back(std::move(decoder));
  }
  for (std::size_t d = 0; d < count; ++d) Feed(d);
}

PictureSlot SpanDecoders::SlotAt(std::int32_t slot) const {
  PictureSlot at{0, width_, height_};
  at.Offset = at.Bytes() * static_cast<std::uint64_t>(slot);
  return at;
}

void SpanDecoders::Send(std::size_t d) {
  Decoder& decoder = decoders_[d];
  const std::size_t capture = decoder.next++;
  const std::int32_t slot = decoder.free_slots.back();
  decoder.free_slots.pop_back();
  places_[capture] = {d, slot};
  decoder.process->Post(GrabRequest(seconds_[capture], SlotAt(slot), decoder.process->PictureBytes()),
                        clock_.LimitSeconds);
  decoder.pending.push_back({capture, std::nullopt});
  ++decoder.unanswered;
}

void SpanDecoders::Feed(std::size_t d) {
  Decoder& decoder = decoders_[d];
  if (decoder.next == decoder.end && decoder.unanswered == 0 && !Steal(d)) return;
  while (decoder.next < decoder.end && !decoder.free_slots.empty() && decoder.unanswered < kAhead) Send(d);
}

bool SpanDecoders::Steal(std::size_t d) {
  Decoder& thief = decoders_[d];
  std::size_t victim = d;
  std::size_t largest = 1;  // a single capture left is not worth another seek
  for (std::size_t v = 0; v < decoders_.size(); ++v) {
    const std::size_t left = decoders_[v].end - decoders_[v].next;
    if (left > largest) {
      largest = left;
      victim = v;
    }
  }
  // No more than it has free slots for: the pictures it holds come later, so
  // the taken captures must never wait for one of them to be taken.
  const std::size_t taken = std::min(largest / 2, thief.free_slots.size());
  if (victim == d || taken == 0) return false;
  Decoder& from = decoders_[victim];
  thief.end = from.end;
  thief.next = from.end - taken;
  from.end = thief.next;
  return true;
}

void SpanDecoders::ReadOne(std::size_t d) {
  Decoder& decoder = decoders_[d];
  const auto waiting = std::find_if(decoder.pending.begin(), decoder.pending.end(),
                                    [](const Pending& pending) { return !pending.answer; });
  if (waiting == decoder.pending.end()) throw Error("a decoder answered what it was not asked");
  waiting->answer = decoder.process->Answer(clock_.Deadline, clock_.LimitSeconds);
  --decoder.unanswered;
}

void SpanDecoders::ReadAny() {
  std::vector<DecoderProcess*> asked;
  std::vector<std::size_t> which;
  for (std::size_t d = 0; d < decoders_.size(); ++d) {
    if (decoders_[d].unanswered == 0) continue;
    asked.push_back(decoders_[d].process.get());
    which.push_back(d);
  }
  if (asked.empty()) throw Error("no decoder has a capture to answer");
  const std::size_t d = which[DecoderProcess::FirstAnswering(asked, clock_.Deadline, clock_.LimitSeconds)];
  ReadOne(d);
  Feed(d);
}

SpanDecoders::Pending& SpanDecoders::PendingOf(std::size_t capture) {
  std::list<Pending>& pending = decoders_[places_[capture].decoder].pending;
  return *std::find_if(pending.begin(), pending.end(), [capture](const Pending& p) { return p.capture == capture; });
}

bool SpanDecoders::IsNext(double seconds, std::int32_t width, std::int32_t height) const {
  return next_ < seconds_.size() && seconds_[next_] == seconds && width == width_ && height == height_;
}

GrabAnswer SpanDecoders::TakeNext(Bitmap32& bitmap) {
  const std::size_t capture = next_++;
  if (places_[capture].slot < 0) {
    // Every capture before it is taken, so it is the next its decoder sends, and the decoder has room.
    const auto owner = std::find_if(decoders_.begin(), decoders_.end(),
                                    [capture](const Decoder& d) { return d.next == capture && d.next < d.end; });
    if (owner == decoders_.end()) throw Error("no decoder holds the capture");
    Send(static_cast<std::size_t>(owner - decoders_.begin()));
  }
  while (!PendingOf(capture).answer) ReadAny();
  const Place place = places_[capture];
  Decoder& decoder = decoders_[place.decoder];
  Pending& pending = PendingOf(capture);
  const GrabAnswer grab = ReadGrabAnswer(*pending.answer);
  if (grab.Grabbed) CopyPicture(*decoder.process, SlotAt(place.slot), bitmap);
  decoder.pending.remove_if([capture](const Pending& p) { return p.capture == capture; });
  decoder.free_slots.push_back(place.slot);
  latest_ = place.decoder;
  Feed(place.decoder);
  return grab;
}

PictureSlot SpanDecoders::OutsideSlot(std::int32_t width, std::int32_t height) {
  PictureSlot slot{SlotAt(layout_.Slots).Offset, width, height};
  // Growing moves no held picture: the plan's slots come first.
  decoders_[latest_].process->ReservePictures(slot.Offset + slot.Bytes());
  return slot;
}

std::vector<std::uint8_t> SpanDecoders::Call(const std::vector<std::uint8_t>& request) {
  Decoder& decoder = decoders_[latest_];
  decoder.process->Post(request, clock_.LimitSeconds);
  decoder.pending.push_back({kOutside, std::nullopt});
  ++decoder.unanswered;
  // The answers to the captures sent before come first; they wait for their turn.
  while (!decoder.pending.back().answer) ReadOne(latest_);
  std::vector<std::uint8_t> answer = std::move(*decoder.pending.back().answer);
  decoder.pending.pop_back();
  return answer;
}

}  // namespace kesta
