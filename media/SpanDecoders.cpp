/*
 * Spreads a list of capture times, known in advance, over decoder processes in spans, and hands
 * the pictures back in the list's order while the decoders work ahead. The constructor sends each
 * process its times and first requests; after that, a capture taken or passed over frees a slot of
 * picture memory for its decoder's next one. The methods share a cursor on the next capture: Plans
 * moves it to the time asked for, TakeNext then takes that picture, and Call puts other requests
 * in between.
 */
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
    decoder.process->ReservePictures(SlotsBytes());
    decoders_.push_back(std::move(decoder));
  }
  std::vector<std::size_t> starts(layout_.SpanStarts.begin(), layout_.SpanStarts.end());
  // Given starts must ascend from 0: a capture before the first would be in no decoder's list.
  // Without them, ten captures and a SpanLength of 4 make spans at 0, 4 and 8.
  if (starts.empty()) {
    for (std::size_t start = 0; start < seconds_.size(); start += static_cast<std::size_t>(layout_.SpanLength)) {
      starts.push_back(start);
    }
  }
  places_.resize(seconds_.size());
  for (std::size_t span = 0; span < starts.size(); ++span) {
    Decoder& decoder = decoders_[span % decoders_.size()];
    const std::size_t end = span + 1 < starts.size() ? starts[span + 1] : seconds_.size();
    for (std::size_t capture = starts[span]; capture < end; ++capture) {
      // With two decoders and spans at 0, 4 and 8, capture 8 falls to decoder 0 again, at position
      // 4 of its list.
      places_[capture] = {span % decoders_.size(), decoder.captures.size()};
      decoder.captures.push_back(capture);
    }
  }
  SendPlans();
  for (Decoder& decoder : decoders_) {
    // At most SpanLength requests are open per decoder, because slots repeat after that many: at a
    // length of 4, position 4 writes where position 0 did.
    while (decoder.posted < std::min(decoder.captures.size(), static_cast<std::size_t>(layout_.SpanLength))) {
      PostNext(decoder);
    }
  }
}

SpanDecoders::~SpanDecoders() {
  for (Decoder& decoder : decoders_) decoder.process->EndRequests();
}

void SpanDecoders::SendPlans() {
  // Each decoder learns the times it is sent, so it leaves out frames no grab of its own needs.
  for (Decoder& decoder : decoders_) {
    std::vector<double> plan;
    for (const std::size_t capture : decoder.captures) plan.push_back(seconds_[capture]);
    MessageWriter request;
    request.Put(DecoderCall::PlanGrabs);
    request.Put(plan);
    request.Put(ask_.Size.Width);
    request.Put(ask_.Size.Height);
    decoder.process->Post(request.Bytes(), clock_.LimitSeconds);
  }
  // Waiting begins once all plans are posted, so the decoders take them in side by side.
  for (Decoder& decoder : decoders_) decoder.process->Answer(clock_.Deadline, clock_.LimitSeconds);
}

PictureSlot SpanDecoders::SlotOf(std::size_t capture) const {
  const std::uint64_t bytes = ask_.SlotAt(0).Bytes();
  return ask_.SlotAt(bytes * (places_[capture].position % static_cast<std::size_t>(layout_.SpanLength)));
}

void SpanDecoders::PostNext(Decoder& decoder) {
  if (decoder.posted == decoder.captures.size()) return;
  const std::size_t capture = decoder.captures[decoder.posted++];
  GrabAsk ask = ask_;
  ask.Seconds = seconds_[capture];
  decoder.process->Post(GrabRequest(ask, SlotOf(capture), decoder.process->PictureBytes()), clock_.LimitSeconds);
  decoder.pending.push_back({capture, std::nullopt});
}

bool SpanDecoders::Plans(const GrabAsk& ask) {
  if (ask.Size != ask_.Size || ask.Output != ask_.Output) return false;
  // Times must match exactly. One that is not found leaves the cursor where it was.
  const auto found = std::find(seconds_.begin() + static_cast<std::ptrdiff_t>(next_), seconds_.end(), ask.Seconds);
  if (found == seconds_.end()) return false;
  // The caller passed over the captures before it (their frames were captured
  // already); their slots are free for the next captures.
  while (seconds_.begin() + static_cast<std::ptrdiff_t>(next_) != found) {
    const std::size_t capture = next_;
    // The answer is read even though it is dropped; left unread, it would be taken for the next
    // capture's.
    Next();
    PostNext(decoders_[DecoderOf(capture)]);
  }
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
  // A failure is held back until the next capture is posted. Otherwise the decoder would stay one
  // request behind, and its last capture would find no pending entry.
  std::exception_ptr failed;
  try {
    grab = ReadGrabAnswer(DecoderProcess::ValueOf(answer));
    if (grab.Grabbed) CopyPicture(*decoders_[DecoderOf(capture)].process, SlotOf(capture), bitmap);
  } catch (...) {
    failed = std::current_exception();
  }
  PostNext(decoders_[DecoderOf(capture)]);
  if (failed) std::rethrow_exception(failed);
  return grab;
}

// The cursor already stands past the capture taken last, so its decoder is one step back; before
// the first capture it is decoder 0.
std::size_t SpanDecoders::CurrentDecoder() const { return DecoderOf(next_ > 0 ? next_ - 1 : 0); }

PictureSlot SpanDecoders::OutsideSlot(const GrabAsk& ask) {
  Decoder& decoder = decoders_[CurrentDecoder()];
  const PictureSlot slot = ask.SlotAt(SlotsBytes());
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
