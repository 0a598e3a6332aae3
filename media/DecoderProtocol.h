#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "media/MediaDetector.h"
#include "media/MediaType.h"

namespace kesta {

// The calls a confined decoder answers: one per TMediaDetector query. A
// request is the call's number and its arguments; the answer is a status byte
// (kAnswerValue, kAnswerError or kAnswerGrabFailed) and the return value or
// the error's text.
// Adding a query: a name here, a line in ServeCall (DecoderServer.cpp) and its
// forwarding line in ConfinedDetector.cpp.
enum class DecoderCall : std::uint8_t {
  SetFilename,
  OutputStreams,
  SetCurrentStream,
  StreamLength,
  StreamMediaType,
  StreamDisplaySize,
  StreamLanguage,
  VideoRate,
  VideoFrameCount,
  MainVideoStream,
  StreamCodecName,
  RenderPlayback,
  SetQuickLook,
  // the seconds of the grabs the decoder is sent next, width and height (PlanGrabs)
  PlanGrabs,
  KeyframeTimes,
  // seconds, width, height, the optional PictureOutput, offset and size of
  // the shared pictures: answers whether a picture was grabbed, its
  // ShownFrame and whether it was blank; the picture's ARGB pixels, at the
  // output's size (width x height without one), are at offset in the shared pictures.
  GetBitmapBits,
};

inline constexpr std::uint8_t kAnswerValue = 0;
inline constexpr std::uint8_t kAnswerError = 1;
// A picture the movie holds could not be decoded (GrabFailed): the capture lacks it, the run goes on.
inline constexpr std::uint8_t kAnswerGrabFailed = 2;

// The descriptors a decoder is started with.
inline constexpr int kRequestsFd = 0;
inline constexpr int kAnswersFd = 1;
inline constexpr int kMovieFd = 3;
inline constexpr int kPicturesFd = 4;

// A message under construction: values are appended in their order.
class MessageWriter {
public:
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

  void Put(bool value) { PutRaw(static_cast<std::uint8_t>(value ? 1 : 0)); }
  void Put(DecoderCall call) { PutRaw(static_cast<std::uint8_t>(call)); }
  void Put(std::uint8_t value) { PutRaw(value); }
  void Put(std::int32_t value) { PutRaw(value); }
  void Put(std::uint32_t value) { PutRaw(value); }
  void Put(std::int64_t value) { PutRaw(value); }
  void Put(std::uint64_t value) { PutRaw(value); }
  void Put(double value) { PutRaw(value); }
  void Put(const std::string& text);
  void Put(const std::vector<std::uint8_t>& bytes);
  void Put(const GUID& guid);
  void Put(const TAMMediaType& type);
  void Put(const PictureSize& size);
  void Put(const MovieRate& rate);
  void Put(const ShownFrame& frame);
  void Put(const PlaybackFacts& facts);
  void Put(const PictureOutput& output);
  template <typename T>
  void Put(const std::optional<T>& value) {
    Put(value.has_value());
    if (value) Put(*value);
  }
  // Their count, then each in turn.
  template <typename T>
  void Put(const std::vector<T>& values) {
    Put(static_cast<std::uint32_t>(values.size()));
    for (const T& value : values) Put(value);
  }

private:
  template <typename T>
  void PutRaw(const T& value) {
    Append(&value, sizeof(T));
  }
  // Its size, then the bytes.
  void PutBytes(const void* data, std::size_t size);
  void Append(const void* data, std::size_t size);

  std::vector<std::uint8_t> bytes_;
};

// Reads a message's values in the order they were put; a message that ends
// early or holds a wrong value throws Error (a decoder that sends garbage is
// treated as crashed by its caller).
class MessageReader {
public:
  explicit MessageReader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

  void Get(bool& value);
  void Get(DecoderCall& call);
  void Get(std::uint8_t& value) { GetRaw(value); }
  void Get(std::int32_t& value) { GetRaw(value); }
  void Get(std::uint32_t& value) { GetRaw(value); }
  void Get(std::int64_t& value) { GetRaw(value); }
  void Get(std::uint64_t& value) { GetRaw(value); }
  void Get(double& value) { GetRaw(value); }
  void Get(std::string& text);
  void Get(std::vector<std::uint8_t>& bytes);
  void Get(GUID& guid);
  void Get(TAMMediaType& type);
  void Get(PictureSize& size);
  void Get(MovieRate& rate);
  void Get(ShownFrame& frame);
  void Get(PlaybackFacts& facts);
  void Get(PictureOutput& output);
  template <typename T>
  void Get(std::optional<T>& value) {
    bool present = false;
    Get(present);
    value.reset();
    if (!present) return;
    T inner{};
    Get(inner);
    value = std::move(inner);
  }
  template <typename T>
  void Get(std::vector<T>& values) {
    const auto count = Take<std::uint32_t>();
    // Each value takes a byte at least: a count past the message's end is refused before anything is allocated.
    Need(count);
    values.clear();
    values.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) values.push_back(Take<T>());
  }
  template <typename T>
  T Take() {
    T value{};
    Get(value);
    return value;
  }

private:
  template <typename T>
  void GetRaw(T& value) {
    Need(sizeof(T));
    std::copy_n(bytes_.data() + offset_, sizeof(T), reinterpret_cast<std::uint8_t*>(&value));
    offset_ += sizeof(T);
  }
  void Need(std::size_t count) const;

  const std::vector<std::uint8_t>& bytes_;
  std::size_t offset_ = 0;
};

// Writes one message (its length, then its bytes) to a pipe; false when the
// other end is gone.
bool WriteMessage(int fd, const std::vector<std::uint8_t>& bytes);
// Reads one message; empty when the other end closed the pipe or sent more
// than a message may hold. Blocks until it arrives.
std::optional<std::vector<std::uint8_t>> ReadMessage(int fd);

}  // namespace kesta
