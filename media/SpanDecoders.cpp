#include "media/SpanDecoders.h"

#include <algorithm>
#include <exception>

#include "media/DecoderProtocol.h"

namespace kesta {

SpanDecoders::SpanDecoders(std::vector<double> seconds, const GrabAsk& ask, const SpanLayout& layout,
                           std::vector<std::unique_ptr<DecoderProcess>> decoders, const DecoderClock& clock)
    : seconds_(std::move(seconds)), ask_(ask), layout_(layout), clock_(clock) {
  for (std::unique_ptr<DecoderProcess>& process : decoders) {
    Decoder decoder;
    decoder.process = std::move(process);
    decoder.process->ReservePictures(SlotOf(0).Bytes() * static_cast<std::uint64_t>(layout_.SpanLength));
    decoders_.push_back(std::move(decoder));
  }
  // Each decoder learns the times it is sent, so it leaves out frames no grab of its own needs.
  std::vector<std::vector<double>> plans(decoders_.size());
  for (std::size_t capture = 0; capture < seconds_.size(); ++capture) plans[DecoderOf(capture)].push_back(seconds_[capture]);
  for (std::size_t d = 0; d < decoders_.size(); ++d) {
    MessageWriter plan;
    plan.Put(DecoderCall::PlanGrabs);
    plan.Put(plans[d]);
    plan.Put(ask_.Size.Width);
    plan.Put(ask_.Size.Height);
    decoders_[d].process->Post(plan.Bytes(), clock_.LimitSeconds);
  }
  for (Decoder& decoder : decoders_) decoder.process->Answer(clock_.Deadline, clock_.LimitSeconds);
  const std::size_t first_round =
      std::min(seconds_.size(), decoders_.size() * static_cast<std::size_t>(layout_.SpanLength));
  for (std::size_t capture = 0; capture < first_round; ++capture) Post(capture);
}

SpanDecoders::~SpanDecoders() {
  for (Decoder& decoder : decoders_) decoder.process->EndRequests();
}

std::size_t SpanDecoders::DecoderOf(std::size_t capture) const {
  return (capture / static_cast<std::size_t>(layout_.SpanLength)) % decoders_.size();
}

PictureSlot SpanDecoders::SlotOf(std::size_t capture) const {
  const PictureSize delivered = ask_.Delivered();
  PictureSlot slot{0, delivered.Width, delivered.Height};
  slot.Offset = slot.Bytes() * (capture % static_cast<std::size_t>(layout_.SpanLength));
  return slot;
}

void SpanDecoders::Post(std::size_t capture) {
  Decoder& decoder = decoders_[DecoderOf(capture)];
  GrabAsk ask = ask_;
  ask.Seconds = seconds_[capture];
  decoder.process->Post(GrabRequest(ask, SlotOf(capture), decoder.process->PictureBytes()), clock_.LimitSeconds);
  decoder.pending.push_back({capture, std::nullopt});
}

bool SpanDecoders::Plans(const GrabAsk& ask) {
  if (ask.Size != ask_.Size || ask.Output != ask_.Output) return false;
  const auto found = std::find(seconds_.begin() + static_cast<std::ptrdiff_t>(next_), seconds_.end(), ask.Seconds);
  if (found == seconds_.end()) return false;
  // The caller passed over the captures before it (their frames were captured already).
  while (seconds_.begin() + static_cast<std::ptrdiff_t>(next_) != found) Next();
  return true;
}

std::vector<std::uint8_t> SpanDecoders::Next() {
  const std::size_t capture = next_++;
  Decoder& decoder = decoders_[DecoderOf(capture)];
  Pending pending = std::move(decoder.pending.front());
  decoder.pending.pop_front();
  std::vector<std::uint8_t> answer =
      pending.answer ? std::move(*pending.answer) : decoder.process->Receive(clock_.Deadline, clock_.LimitSeconds);
  return answer;
}

GrabAnswer SpanDecoders::TakeNext(Bitmap32& bitmap) {
  const std::size_t capture = next_;
  const std::vector<std::uint8_t> answer = Next();
  // The picture leaves its slot before the slot is given its next capture.
  GrabAnswer grab;
  std::exception_ptr failed;
  try {
    grab = ReadGrabAnswer(DecoderProcess::ValueOf(answer));
    if (grab.Grabbed) CopyPicture(*decoders_[DecoderOf(capture)].process, SlotOf(capture), bitmap);
  } catch (...) {
    failed = std::current_exception();
  }
  const std::size_t successor = capture + decoders_.size() * static_cast<std::size_t>(layout_.SpanLength);
  if (successor < seconds_.size()) Post(successor);
  if (failed) std::rethrow_exception(failed);
  return grab;
}

std::size_t SpanDecoders::CurrentDecoder() const { return DecoderOf(next_ > 0 ? next_ - 1 : 0); }

PictureSlot SpanDecoders::OutsideSlot(PictureSize delivered) {
  Decoder& decoder = decoders_[CurrentDecoder()];
  PictureSlot slot{SlotOf(0).Bytes() * static_cast<std::uint64_t>(layout_.SpanLength), delivered.Width,
                   delivered.Height};
  // Growing moves no held picture: the plan's slots come first.
  decoder.process->ReservePictures(slot.Offset + slot.Bytes());
  return slot;
}

std::vector<std::uint8_t> SpanDecoders::Call(const std::vector<std::uint8_t>& request) {
  Decoder& decoder = decoders_[CurrentDecoder()];
  decoder.process->Post(request, clock_.LimitSeconds);
  // The answers to the plan's requests sent before come first; they wait for their turn.
  for (Pending& pending : decoder.pending) {
    if (!pending.answer) pending.answer = decoder.process->Receive(clock_.Deadline, clock_.LimitSeconds);
  }
  return decoder.process->Answer(clock_.Deadline, clock_.LimitSeconds);
}

}  // namespace kesta
