#pragma once

#include <chrono>
#include <cstdint>
#include <list>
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

// The decoders of a planned run. Decoder d starts on the d-th of as many
// contiguous spans of the captures as there are decoders, and is sent its
// captures in order, a few ahead of what it has answered, each into a free
// one of its picture slots. The caller takes the pictures in capture order,
// which frees their slots. A decoder done with its span takes the later half
// of what another has not been sent yet, so no core idles while captures wait;
// the pictures held never exceed Decoders x Slots.
class SpanDecoders {
public:
  // decoders: layout.Decoders decoders opened on the movie.
  SpanDecoders(std::vector<double> seconds, std::int32_t width, std::int32_t height, const SpanLayout& layout,
               std::vector<std::unique_ptr<DecoderProcess>> decoders, const DecoderClock& clock);

  // Whether a grab of these seconds at this size is the plan's next.
  bool IsNext(double seconds, std::int32_t width, std::int32_t height) const;
  // The plan's next picture (IsNext must hold).
  GrabAnswer TakeNext(Bitmap32& bitmap);
  // A request outside the plan, answered by the decoder of the latest capture
  // taken: its value. A grab's picture is in the slot OutsideSlot gave.
  std::vector<std::uint8_t> Call(const std::vector<std::uint8_t>& request);
  // The slot of a grab outside the plan, grown to width x height.
  PictureSlot OutsideSlot(std::int32_t width, std::int32_t height);
  DecoderProcess& OutsideDecoder() { return *decoders_[latest_].process; }

private:
  static constexpr std::size_t kOutside = static_cast<std::size_t>(-1);
  struct Pending {
    std::size_t capture = kOutside;
    std::optional<std::vector<std::uint8_t>> answer;
  };
  struct Decoder {
    std::unique_ptr<DecoderProcess> process;
    std::list<Pending> pending;  // sent, in the order sent (and so answered)
    std::size_t next = 0;        // its captures not sent yet: [next, end)
    std::size_t end = 0;
    std::vector<std::int32_t> free_slots;
    std::size_t unanswered = 0;
  };
  struct Place {
    std::size_t decoder = 0;
    std::int32_t slot = -1;  // -1 until sent
  };

  PictureSlot SlotAt(std::int32_t slot) const;
  // Sends the decoder its next captures while it has slots and few unanswered.
  void Feed(std::size_t d);
  void Send(std::size_t d);
  // An idle decoder takes the later half of the largest span not yet sent.
  bool Steal(std::size_t d);
  // Reads one answer of decoder d into its first unanswered request.
  void ReadOne(std::size_t d);
  // Reads an answer of whichever decoder answers first.
  void ReadAny();
  Pending& PendingOf(std::size_t capture);

  std::vector<double> seconds_;
  std::int32_t width_;
  std::int32_t height_;
  SpanLayout layout_;
  DecoderClock clock_;
  std::vector<Decoder> decoders_;
  std::vector<Place> places_;
  std::size_t next_ = 0;
  std::size_t latest_ = 0;  // the decoder of the latest capture taken
};

}  // namespace kesta
