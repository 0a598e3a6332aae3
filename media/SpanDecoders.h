#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "graphics/Bitmap32.h"
#include "media/DecoderGrab.h"
#include "media/DecoderProcess.h"
#include "media/SpanLayout.h"

namespace kesta {

// When the decoders of a movie must have answered, and the limit it words.
struct DecoderClock {
  std::chrono::steady_clock::time_point Deadline = std::chrono::steady_clock::time_point::max();
  std::int64_t LimitSeconds = 0;
};

// The decoders of a planned run: span s of the layout is decoded by decoder
// s mod Decoders, whose captures, in order, take its SpanLength shared picture
// slots in turn. Each decoder is kept busy with requests up to its slots,
// ahead of the caller; the caller takes the pictures in capture order, and a
// decoder is given its next capture once one of its pictures is taken, so the
// pictures held never exceed Decoders x SpanLength.
class SpanDecoders {
public:
  // The grabs of the seconds, each asked as `ask` says (its Seconds aside);
  // decoders: layout.Decoders decoders opened on the movie. Each decoder is
  // sent the plan of its own grabs first (TMediaDetector::PlanGrabs).
  SpanDecoders(std::vector<double> seconds, const GrabAsk& ask, const SpanLayout& layout,
               std::vector<std::unique_ptr<DecoderProcess>> decoders, const DecoderClock& clock);
  // The decoders are told to end together, then waited for.
  ~SpanDecoders();
  SpanDecoders(const SpanDecoders&) = delete;
  SpanDecoders& operator=(const SpanDecoders&) = delete;

  // Whether the grab is in the plan from its next capture on; the captures
  // before it are then passed over and it is next.
  bool Plans(const GrabAsk& ask);
  // The plan's next picture (Plans must have held). Throws GrabFailed when
  // the decoder could not decode it.
  GrabAnswer TakeNext(Bitmap32& bitmap);
  // A request outside the plan, answered by the decoder of the latest capture
  // taken: its value. A grab's picture is in the slot OutsideSlot gave.
  std::vector<std::uint8_t> Call(const std::vector<std::uint8_t>& request);
  // The slot of a grab outside the plan, grown to its delivered size.
  PictureSlot OutsideSlot(const GrabAsk& ask);
  DecoderProcess& OutsideDecoder() { return *decoders_[CurrentDecoder()].process; }

private:
  struct Pending {
    std::size_t capture = 0;
    // Read ahead of an answer outside the plan, as it came: an error in it
    // belongs to its own capture, taken later.
    std::optional<std::vector<std::uint8_t>> answer;
  };
  struct Decoder {
    std::unique_ptr<DecoderProcess> process;
    std::deque<Pending> pending;
    std::vector<std::size_t> captures;  // those of its spans, in order
    std::size_t posted = 0;             // of captures
  };
  // Which decoder a capture is for, and where among its captures it stands.
  struct Place {
    std::size_t decoder = 0;
    std::size_t position = 0;
  };

  std::size_t DecoderOf(std::size_t capture) const { return places_[capture].decoder; }
  PictureSlot SlotOf(std::size_t capture) const;
  // What a decoder's slots of the plan take.
  std::uint64_t SlotsBytes() const {
    return ask_.SlotAt(0).Bytes() * static_cast<std::uint64_t>(layout_.SpanLength);
  }
  void SendPlans();
  // The decoder's next capture, when it has one left.
  void PostNext(Decoder& decoder);
  // The next capture's answer as it came.
  std::vector<std::uint8_t> Next();
  std::size_t CurrentDecoder() const;

  std::vector<double> seconds_;
  GrabAsk ask_;
  SpanLayout layout_;
  DecoderClock clock_;
  std::vector<Decoder> decoders_;
  std::vector<Place> places_;
  std::size_t next_ = 0;
};

}  // namespace kesta
