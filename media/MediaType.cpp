/*
 * Turns media format headers into packed little-endian byte blocks and back, and GUIDs into text
 * and back. One Fields overload per structure lists its members, and the same list drives both
 * BlockWriter and BlockReader, so the two directions cannot drift apart. FormatBlock goes through
 * Write, and the Read functions go through the Read template, which checks the length once before
 * any byte is touched. Working value by value keeps the compiler's struct padding and the
 * machine's byte order out of the blocks.
 */
#include "media/MediaType.h"

#include <cstdio>

namespace kesta {
namespace {

// Writes little-endian values to a block.
class BlockWriter {
public:
  template <typename T>
  void operator()(T value) {
    // A negative value is sign-extended to 64 bits, but only its own sizeof(T) bytes are stored:
    // an int32 of -2 gives FE FF FF FF.
    const auto bits = static_cast<std::uint64_t>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i) bytes_.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
  }
  std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
  std::vector<std::uint8_t> bytes_;
};

// Reads little-endian values from a block the caller has checked to be long enough.
class BlockReader {
public:
  // Only a view is kept, so the block must outlive the reader.
  explicit BlockReader(std::span<const std::uint8_t> block) : block_(block) {}

  template <typename T>
  void operator()(T& value) {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<std::uint64_t>(block_[at_ + i]) << (8 * i);
    at_ += sizeof(T);
    // Narrowing to T brings the sign back: FE FF FF FF read as int32 is -2 again.
    value = static_cast<T>(bits);
  }

private:
  std::span<const std::uint8_t> block_;
  std::size_t at_ = 0;
};

// Each structure's fields in their stored order, visited by the writer and the reader alike.
template <typename Io>
void Fields(Io& io, RECT& r) {
  io(r.left);
  io(r.top);
  io(r.right);
  io(r.bottom);
}

template <typename Io>
void Fields(Io& io, BITMAPINFOHEADER& h) {
  io(h.biSize);
  io(h.biWidth);
  io(h.biHeight);
  io(h.biPlanes);
  io(h.biBitCount);
  io(h.biCompression);
  io(h.biSizeImage);
  io(h.biXPelsPerMeter);
  io(h.biYPelsPerMeter);
  io(h.biClrUsed);
  io(h.biClrImportant);
}

template <typename Io>
void Fields(Io& io, VIDEOINFOHEADER& h) {
  Fields(io, h.rcSource);
  Fields(io, h.rcTarget);
  io(h.dwBitRate);
  io(h.dwBitErrorRate);
  // Sits at byte 40, after two 16-byte rectangles and two 4-byte rates; the picture header then
  // starts at 48 and ends at 88.
  io(h.AvgTimePerFrame);
  Fields(io, h.bmiHeader);
}

template <typename Io>
void Fields(Io& io, VIDEOINFOHEADER2& h) {
  Fields(io, h.rcSource);
  Fields(io, h.rcTarget);
  io(h.dwBitRate);
  io(h.dwBitErrorRate);
  io(h.AvgTimePerFrame);
  io(h.dwInterlaceFlags);
  io(h.dwCopyProtectFlags);
  io(h.dwPictAspectRatioX);
  io(h.dwPictAspectRatioY);
  io(h.dwControlFlags);
  io(h.dwReserved2);
  Fields(io, h.bmiHeader);
}

template <typename Io>
void Fields(Io& io, WAVEFORMATEX& f) {
  io(f.wFormatTag);
  io(f.nChannels);
  io(f.nSamplesPerSec);
  io(f.nAvgBytesPerSec);
  io(f.nBlockAlign);
  io(f.wBitsPerSample);
  io(f.cbSize);
}

// Takes a copy because Fields needs a mutable reference, which the reader fills and the writer
// only reads.
template <typename Header>
std::vector<std::uint8_t> Write(Header header) {
  BlockWriter writer;
  Fields(writer, header);
  return writer.Take();
}

// size must equal the total width of the members Fields visits, since BlockReader does no checks.
// sizeof(Header) would not do: WAVEFORMATEX is padded to 20 bytes in memory but stored in 18.
template <typename Header>
std::optional<Header> Read(std::span<const std::uint8_t> block, std::size_t size) {
  if (block.size() < size) return std::nullopt;
  Header header;
  BlockReader reader(block);
  Fields(reader, header);
  return header;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string GUIDToString(const GUID& guid) {
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1, guid.Data2,
                guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4],
                guid.Data4[5], guid.Data4[6], guid.Data4[7]);
  return text;
}

std::optional<GUID> StringToGUID(std::string_view text) {
  // Braces come off only as a pair; with just one, the text has 37 characters and fails the length
  // test below.
  if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
  if (text.size() != 36) return std::nullopt;
  // 32 hex digits, with dashes after the 8th, 12th, 16th and 20th.
  std::array<std::uint8_t, 16> bytes{};
  std::size_t digit = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool dash_place = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash_place) {
      if (text[i] != '-') return std::nullopt;
      continue;
    }
    const int value = HexDigit(text[i]);
    if (value < 0) return std::nullopt;
    // Two digits fill one byte, high half first: '8' then '2' gives 0x82. The 36 places less 4
    // dashes make 32 digits, exactly 16 bytes.
    bytes[digit / 2] = static_cast<std::uint8_t>(bytes[digit / 2] << 4 | value);
    ++digit;
  }
  GUID guid;
  // The text writes each number with its highest byte first, so "0482DEE1" becomes 0x0482DEE1,
  // unlike the little-endian blocks above.
  guid.Data1 = static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
               static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
  guid.Data2 = static_cast<std::uint16_t>(bytes[4] << 8 | bytes[5]);
  guid.Data3 = static_cast<std::uint16_t>(bytes[6] << 8 | bytes[7]);
  for (std::size_t i = 0; i < 8; ++i) guid.Data4[i] = bytes[8 + i];
  return guid;
}

std::vector<std::uint8_t> FormatBlock(const BITMAPINFOHEADER& header) { return Write(header); }
std::vector<std::uint8_t> FormatBlock(const VIDEOINFOHEADER& header) { return Write(header); }
std::vector<std::uint8_t> FormatBlock(const VIDEOINFOHEADER2& header) { return Write(header); }

std::vector<std::uint8_t> FormatBlock(const WAVEFORMATEX& format, std::span<const std::uint8_t> extra) {
  WAVEFORMATEX stored = format;
  // Whatever cbSize the caller set is replaced, so the header agrees with the bytes appended after
  // it.
  stored.cbSize = static_cast<std::uint16_t>(extra.size());
  std::vector<std::uint8_t> block = Write(stored);
  block.insert(block.end(), extra.begin(), extra.end());
  return block;
}

std::optional<BITMAPINFOHEADER> ReadBitmapInfoHeader(std::span<const std::uint8_t> block) {
  return Read<BITMAPINFOHEADER>(block, kBitmapInfoHeaderSize);
}

std::optional<VIDEOINFOHEADER> ReadVideoInfoHeader(std::span<const std::uint8_t> block) {
  return Read<VIDEOINFOHEADER>(block, kVideoInfoHeaderSize);
}

std::optional<VIDEOINFOHEADER2> ReadVideoInfoHeader2(std::span<const std::uint8_t> block) {
  return Read<VIDEOINFOHEADER2>(block, kVideoInfoHeader2Size);
}

std::optional<WAVEFORMATEX> ReadWaveFormatEx(std::span<const std::uint8_t> block) {
  return Read<WAVEFORMATEX>(block, kWaveFormatExSize);
}

}  // namespace kesta
