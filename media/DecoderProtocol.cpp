/*
 * Turns values into flat bytes and back, and moves them through pipes with a length in front. The
 * bytes carry no names or types, so a Put and its Get must list the same fields in the same order
 * and change together. Numbers are copied as they lie in memory, which works because both ends run
 * on one machine. On the reading side, Need checks each step against the message's end before
 * bytes are taken.
 */
#include "media/DecoderProtocol.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/Error.h"

namespace kesta {
namespace {

// No answer or request is near this; a longer one means a broken decoder.
constexpr std::uint32_t kMaxMessageBytes = 64u << 20;

// Moves size bytes through read or write, whichever Transfer is, until all
// have gone; false when the other end is gone.
template <typename Buffer, typename Transfer>
bool TransferAll(int fd, Buffer* data, std::size_t size, Transfer transfer) {
  // A pipe may move less than asked: of 10 bytes, 4 may go first and 6 on the next turn. Size 0
  // succeeds without a call.
  while (size > 0) {
    const ssize_t moved = transfer(fd, data, size);
    if (moved < 0 && errno == EINTR) continue;
    // For a read, zero means the other end has closed; errors other than an interruption count the
    // same.
    if (moved <= 0) return false;
    data += moved;
    size -= static_cast<std::size_t>(moved);
  }
  return true;
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) { return TransferAll(fd, data, size, ::write); }
bool ReadAll(int fd, std::uint8_t* data, std::size_t size) { return TransferAll(fd, data, size, ::read); }

}  // namespace

void MessageWriter::Put(const std::string& text) { PutBytes(text.data(), text.size()); }

void MessageWriter::Put(const std::vector<std::uint8_t>& bytes) { PutBytes(bytes.data(), bytes.size()); }

void MessageWriter::PutBytes(const void* data, std::size_t size) {
  // The length takes four bytes, so "abc" becomes seven: the count 3, then the characters.
  Put(static_cast<std::uint32_t>(size));
  Append(data, size);
}

void MessageWriter::Append(const void* data, std::size_t size) {
  const std::size_t at = bytes_.size();
  bytes_.resize(at + size);
  // An empty source may have a null pointer, which memcpy must not be given even for zero bytes.
  if (size > 0) std::memcpy(bytes_.data() + at, data, size);
}

void MessageWriter::Put(const GUID& guid) {
  // Sent field by field, without a length, since both sides know the sizes.
  Put(guid.Data1);
  PutRaw(guid.Data2);
  PutRaw(guid.Data3);
  PutRaw(guid.Data4);
}

void MessageWriter::Put(const TAMMediaType& type) {
  Put(type.majortype);
  Put(type.subtype);
  Put(type.formattype);
  Put(type.Format);
}

void MessageWriter::Put(const PictureSize& size) {
  Put(size.Width);
  Put(size.Height);
}

void MessageWriter::Put(const MovieRate& rate) {
  Put(rate.num);
  Put(rate.den);
  Put(rate.constant);
}

void MessageWriter::Put(const ShownFrame& frame) {
  Put(frame.index);
  Put(frame.start);
  Put(frame.past_readable_end);
  Put(frame.duration);
}

void MessageWriter::Put(const PlaybackFacts& facts) {
  Put(facts.seekable);
  Put(facts.frame_positions);
}

void MessageWriter::Put(const PictureOutput& output) {
  Put(output.Width);
  Put(output.Height);
  Put(output.Resampler);
}

void MessageReader::Need(std::size_t count) const {
  // offset_ never passes the size, so the subtraction cannot wrap, while offset_ + count could.
  if (bytes_.size() - offset_ < count) throw Error("a message of the decoder ended early");
}

void MessageReader::Get(bool& value) {
  std::uint8_t raw = 0;
  GetRaw(raw);
  // Only 0 and 1 are written for a bool, so anything else shows that the message is garbage or
  // read out of step.
  if (raw > 1) throw Error("a message of the decoder holds a wrong value");
  value = raw == 1;
}

void MessageReader::Get(DecoderCall& call) {
  std::uint8_t raw = 0;
  GetRaw(raw);
  // GetBitmapBits has to stay the last name in the enum: a call added after it would be refused
  // here.
  if (raw > static_cast<std::uint8_t>(DecoderCall::GetBitmapBits)) throw Error("a message names no decoder call");
  call = static_cast<DecoderCall>(raw);
}

void MessageReader::Get(std::string& text) {
  const auto size = Take<std::uint32_t>();
  // Checked before the text is assigned, so a garbage length allocates nothing.
  Need(size);
  text.assign(reinterpret_cast<const char*>(bytes_.data() + offset_), size);
  offset_ += size;
}

void MessageReader::Get(std::vector<std::uint8_t>& bytes) {
  const auto size = Take<std::uint32_t>();
  Need(size);
  bytes.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(offset_),
               bytes_.begin() + static_cast<std::ptrdiff_t>(offset_ + size));
  offset_ += size;
}

void MessageReader::Get(GUID& guid) {
  GetRaw(guid.Data1);
  GetRaw(guid.Data2);
  GetRaw(guid.Data3);
  GetRaw(guid.Data4);
}

void MessageReader::Get(TAMMediaType& type) {
  Get(type.majortype);
  Get(type.subtype);
  Get(type.formattype);
  Get(type.Format);
}

void MessageReader::Get(PictureSize& size) {
  Get(size.Width);
  Get(size.Height);
}

void MessageReader::Get(MovieRate& rate) {
  Get(rate.num);
  Get(rate.den);
  Get(rate.constant);
}

void MessageReader::Get(ShownFrame& frame) {
  Get(frame.index);
  Get(frame.start);
  Get(frame.past_readable_end);
  Get(frame.duration);
}

void MessageReader::Get(PlaybackFacts& facts) {
  Get(facts.seekable);
  Get(facts.frame_positions);
}

void MessageReader::Get(PictureOutput& output) {
  Get(output.Width);
  Get(output.Height);
  Get(output.Resampler);
}

bool WriteMessage(int fd, const std::vector<std::uint8_t>& bytes) {
  const auto size = static_cast<std::uint32_t>(bytes.size());
  // The length and the bytes in one write, so a reader never sees half a frame's head.
  std::vector<std::uint8_t> framed;
  framed.reserve(sizeof size + bytes.size());
  const auto* head = reinterpret_cast<const std::uint8_t*>(&size);
  framed.insert(framed.end(), head, head + sizeof size);
  framed.insert(framed.end(), bytes.begin(), bytes.end());
  return WriteAll(fd, framed.data(), framed.size());
}

std::optional<std::vector<std::uint8_t>> ReadMessage(int fd) {
  std::uint32_t size = 0;
  // The limit is checked before the buffer is allocated, so a garbage length costs no memory.
  if (!ReadAll(fd, reinterpret_cast<std::uint8_t*>(&size), sizeof size) || size > kMaxMessageBytes) return std::nullopt;
  std::vector<std::uint8_t> bytes(size);
  if (!ReadAll(fd, bytes.data(), size)) return std::nullopt;
  // A message of length 0 comes back as an empty vector, not as nullopt; DecoderProcess::ValueOf
  // treats it as a crash.
  return bytes;
}

}  // namespace kesta
