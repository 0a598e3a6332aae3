#include "media/FAT.h"

#include <algorithm>
#include <istream>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "core/Error.h"
#include "graphics/JpegCodec.h"

namespace kesta {
namespace {

constexpr std::uint8_t kJPEGStorage = 1;
constexpr std::size_t kEntryBytes = 16;

template <typename T>
void PutLittleEndian(std::uint8_t* bytes, T value) {
  const auto bits = static_cast<std::uint64_t>(value);
  for (std::size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

template <typename T>
T GetLittleEndian(const std::uint8_t* bytes) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) bits |= std::uint64_t{bytes[i]} << (8 * i);
  return static_cast<T>(bits);
}

// The size of stream; the read position is left where it was.
std::int64_t StreamSize(std::istream& stream) {
  stream.clear();
  const std::streampos here = stream.tellg();
  stream.seekg(0, std::ios::end);
  const std::int64_t size = stream.tellg();
  stream.seekg(here);
  return size;
}

// Reads exactly count bytes at the read position; false when fewer are there.
bool ReadBytes(std::istream& stream, std::uint8_t* bytes, std::size_t count) {
  stream.read(reinterpret_cast<char*>(bytes), static_cast<std::streamsize>(count));
  return static_cast<std::size_t>(stream.gcount()) == count;
}

void WriteBytes(std::ostream& stream, const std::uint8_t* bytes, std::size_t count) {
  stream.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(count));
}

// Moves the write position of stream to position, first filling the stream
// with zeros up to there when it is shorter (memory streams cannot seek past
// their end).
void SeekForWrite(std::ostream& stream, std::int64_t position) {
  stream.seekp(0, std::ios::end);
  std::int64_t end = stream.tellp();
  const std::vector<char> zeros(4096, 0);
  while (stream && end < position) {
    const std::int64_t count = std::min<std::int64_t>(position - end, static_cast<std::int64_t>(zeros.size()));
    stream.write(zeros.data(), count);
    end += count;
  }
  stream.seekp(position);
}

void CheckWritten(std::ostream& stream, const char* what) {
  stream.flush();
  if (!stream) throw Error(std::string("The frame cache cannot write its ") + what);
}

}  // namespace

void TCacheEntry::Reset() { bitmap_ = Bitmap32(); }

bool TCacheEntry::Store(const Bitmap32& bitmap) {
  Reset();
  bitmap_ = bitmap;
  valid_ = true;
  return valid_;
}

void TFAT::SetRecordSize(std::int32_t size) {
  if (size < 0 || size > kMaxRecordSize) {
    throw Error("The frame cache's record size must be 0 to " + std::to_string(kMaxRecordSize) + " bytes");
  }
  record_size_ = size;
}

std::int64_t TFAT::RecordPosition(std::int64_t record_id) const {
  // Keeping the product within half the range leaves room for the 32-bit header size.
  const std::int64_t limit = std::numeric_limits<std::int64_t>::max() / 2 / std::max(record_size_, 1);
  if (record_id > limit || record_id < -limit) return -1;
  return header_size_ + record_id * record_size_;
}

bool TFAT::ReadIndexEntry(std::int64_t position, TIndexEntry& entry) {
  if (!index_stream_ || position < 0) return false;
  std::array<std::uint8_t, kEntryBytes> bytes{};
  index_stream_->clear();
  if (!index_stream_->seekg(position)) return false;
  if (!ReadBytes(*index_stream_, bytes.data(), static_cast<std::size_t>(record_size_))) return false;
  entry.DataOffset = GetLittleEndian<std::int64_t>(bytes.data());
  entry.Reserved = GetLittleEndian<std::int64_t>(bytes.data() + 8);
  return true;
}

void TFAT::SeekRecord(std::int64_t record_id) {
  current_record_ = record_id;
  std::int32_t operation = kRecordInMemory;
  if (!(cache_enabled_ && cache_.contains(record_id))) {
    current_position_ = RecordPosition(record_id);
    if (!ReadIndexEntry(current_position_, index_entry_)) index_entry_ = {};
    operation = index_entry_.DataOffset != 0 ? kRecordStored : kRecordAbsent;
  }
  if (on_record_seek_) on_record_seek_(*this, record_id, operation);
}

bool TFAT::ReadRecord(Bitmap32& bitmap, TRecordHeader& header, std::int64_t record_id) {
  TIndexEntry entry;
  if (!ReadIndexEntry(RecordPosition(record_id), entry) || !data_stream_) return false;
  // Offset 0 never holds a stored record: 0 is the mark of an absent one.
  if (entry.DataOffset <= 0) return false;
  data_stream_->clear();
  if (!data_stream_->seekg(entry.DataOffset)) return false;
  if (!ReadBytes(*data_stream_, header.data(), header.size())) return false;
  if (header[0] != kJPEGStorage) return false;
  if (!ReadJPEGPayload(*data_stream_, bitmap)) return false;
  KeepInMemory(bitmap, record_id);
  return true;
}

bool TFAT::ReadCachedRecord(Bitmap32& bitmap, std::int64_t record_id) {
  const auto held = cache_.find(record_id);
  if (held == cache_.end()) {
    TRecordHeader scratch;
    return ReadRecord(bitmap, scratch, record_id);
  }
  bitmap = held->second.Bitmap();
  return !bitmap.Empty();
}

void TFAT::WriteRecord(const Bitmap32& bitmap, std::int64_t record_id) {
  if (!index_stream_ || !data_stream_) throw Error("The frame cache has no streams to write to");
  const std::int64_t index_position = RecordPosition(record_id);
  if (index_position < 0) throw Error("The frame cache cannot index record " + std::to_string(record_id));

  std::ostream& data = *data_stream_;
  data.clear();
  data.seekp(0, std::ios::end);
  std::int64_t offset = data.tellp();
  if (offset < 0) throw Error("The frame cache cannot write its data");
  if (offset == 0) {
    // A record at offset 0 could never be found again, so an empty data
    // stream starts with a header of no storage kind.
    const TRecordHeader placeholder{};
    WriteBytes(data, placeholder.data(), placeholder.size());
    offset = placeholder.size();
  }
  TRecordHeader header{};
  header[0] = static_cast<std::uint8_t>(storage_kind_);
  WriteBytes(data, header.data(), header.size());
  if (storage_kind_ == kJPEGStorage) WriteJPEGPayload(data, bitmap, progressive_, jpeg_quality_);
  CheckWritten(data, "data");

  // The entry is written last, so a failed record is never pointed at.
  std::array<std::uint8_t, kEntryBytes> entry{};
  PutLittleEndian(entry.data(), offset);
  std::iostream& index = *index_stream_;
  index.clear();
  SeekForWrite(index, index_position);
  WriteBytes(index, entry.data(), static_cast<std::size_t>(record_size_));
  CheckWritten(index, "index");

  KeepInMemory(bitmap, record_id);
}

void TFAT::KeepInMemory(const Bitmap32& bitmap, std::int64_t record_id) {
  if (!cache_enabled_ || cache_.contains(record_id)) return;
  try {
    TCacheEntry& entry = cache_[record_id];
    entry.SetOwner(this);
    entry.Store(bitmap);
  } catch (const std::exception&) {
    // The memory copy only saves a later read; without it the record is read again.
    cache_.erase(record_id);
  }
}

std::int32_t TFAT::WriteJPEGPayload(std::ostream& stream, const Bitmap32& bitmap, bool progressive,
                                    std::int32_t quality) {
  const std::vector<std::uint8_t> jpeg = EncodeJPEG(bitmap, quality, progressive);
  if (jpeg.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw Error("The picture is too large for the frame cache");
  }
  const auto length = static_cast<std::int32_t>(jpeg.size());
  std::array<std::uint8_t, 4> length_bytes;
  PutLittleEndian(length_bytes.data(), length);
  WriteBytes(stream, length_bytes.data(), length_bytes.size());
  WriteBytes(stream, jpeg.data(), jpeg.size());
  return length;
}

bool TFAT::ReadJPEGPayload(std::istream& stream, Bitmap32& bitmap) {
  const std::int64_t position = stream.tellg();
  const std::int64_t size = StreamSize(stream);
  if (position < 0 || position >= size) return false;
  std::array<std::uint8_t, 4> length_bytes;
  if (!ReadBytes(stream, length_bytes.data(), length_bytes.size())) return false;
  const auto length = GetLittleEndian<std::int32_t>(length_bytes.data());
  // A length beyond what the stream still holds is damage: refuse it before allocating.
  if (length <= 0 || length > size - position - 4) return false;
  std::vector<std::uint8_t> jpeg(static_cast<std::size_t>(length));
  if (!ReadBytes(stream, jpeg.data(), jpeg.size())) return false;
  return DecodeJPEG(jpeg, bitmap);
}

}  // namespace kesta
