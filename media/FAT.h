#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>

#include "graphics/Bitmap32.h"

namespace kesta {

class TFAT;

// A picture the frame cache keeps in memory.
class TCacheEntry {
public:
  bool Valid() const { return valid_; }
  const Bitmap32& Bitmap() const { return bitmap_; }
  TFAT* Owner() const { return owner_; }
  void SetOwner(TFAT* owner) { owner_ = owner; }

  // Drops the held picture.
  void Reset();
  // Keeps a copy of bitmap; returns Valid.
  bool Store(const Bitmap32& bitmap);

private:
  bool valid_ = false;
  Bitmap32 bitmap_;
  TFAT* owner_ = nullptr;
};

// One index entry: where the record of a record number starts in the data
// stream, 0 when none is stored. Stored as two little-endian 64-bit integers,
// of which RecordSize bytes are written and read.
struct TIndexEntry {
  std::int64_t DataOffset = 0;
  std::int64_t Reserved = 0;
};

// The 8 bytes that start every record of the data stream; byte 0 is the
// storage kind (1: a JPEG payload follows), the rest is zero.
using TRecordHeader = std::array<std::uint8_t, 8>;

// A frame cache keyed by record number (a frame number). Frame pictures are
// appended as JPEG records to a data stream; an index stream holds one entry
// per record number; optionally copies are also kept in memory. SeekRecord
// does not fetch pictures: it tells the owner through OnRecordSeek whether a
// record is absent, stored or held in memory, and the owner's handler then
// calls WriteRecord, ReadRecord or ReadCachedRecord.
class TFAT {
public:
  // Operation codes passed to OnRecordSeek.
  static constexpr std::int32_t kRecordAbsent = 1;
  static constexpr std::int32_t kRecordStored = 2;
  static constexpr std::int32_t kRecordInMemory = 3;
  static constexpr std::int32_t kMaxRecordSize = 16;

  using TOnRecordSeek = std::function<void(TFAT& sender, std::int64_t record_id, std::int32_t& operation)>;

  TFAT() = default;
  TFAT(const TFAT&) = delete;
  TFAT& operator=(const TFAT&) = delete;

  // The index stream belongs to the table; the data stream stays the caller's
  // and must outlive its use here.
  std::iostream* IndexStream() const { return index_stream_.get(); }
  void SetIndexStream(std::unique_ptr<std::iostream> stream) { index_stream_ = std::move(stream); }
  std::iostream* DataStream() const { return data_stream_; }
  void SetDataStream(std::iostream* stream) { data_stream_ = stream; }

  std::int32_t HeaderSize() const { return header_size_; }
  void SetHeaderSize(std::int32_t size) { header_size_ = size; }
  std::int32_t RecordSize() const { return record_size_; }
  // Throws kesta::Error unless size is 0 to 16, the bytes of an index entry.
  void SetRecordSize(std::int32_t size);

  void SetOnRecordSeek(TOnRecordSeek handler) { on_record_seek_ = std::move(handler); }
  std::int32_t StorageKind() const { return storage_kind_; }
  void SetStorageKind(std::int32_t kind) { storage_kind_ = kind; }
  std::int32_t JPEGQuality() const { return jpeg_quality_; }
  void SetJPEGQuality(std::int32_t quality) { jpeg_quality_ = quality; }
  bool Progressive() const { return progressive_; }
  void SetProgressive(bool progressive) { progressive_ = progressive; }
  bool CacheEnabled() const { return cache_enabled_; }
  void SetCacheEnabled(bool enabled) { cache_enabled_ = enabled; }

  std::int64_t CurrentRecord() const { return current_record_; }
  std::int64_t CurrentPosition() const { return current_position_; }
  const TIndexEntry& IndexEntry() const { return index_entry_; }

  // HeaderSize + record_id * RecordSize, or -1 for a record number too large
  // for any stream.
  std::int64_t RecordPosition(std::int64_t record_id) const;

  // Raises OnRecordSeek with kRecordInMemory when CacheEnabled and a copy is
  // held, else with kRecordStored or kRecordAbsent as the index entry says.
  // An entry missing from the index stream, or no index stream, is absent.
  void SeekRecord(std::int64_t record_id);

  // Reads the record into bitmap and its header into header. False, bitmap
  // unchanged, when the record is absent, damaged or not a JPEG record.
  bool ReadRecord(Bitmap32& bitmap, TRecordHeader& header, std::int64_t record_id);
  // Copies the picture held in memory, or reads the record when none is held.
  bool ReadCachedRecord(Bitmap32& bitmap, std::int64_t record_id);
  // Appends the record to the data stream, then points the index entry at it.
  // Throws kesta::Error when a stream is missing or cannot be written.
  void WriteRecord(const Bitmap32& bitmap, std::int64_t record_id);

  // Writes the JPEG length as a little-endian 32-bit integer, then the JPEG.
  static std::int32_t WriteJPEGPayload(std::ostream& stream, const Bitmap32& bitmap, bool progressive,
                                       std::int32_t quality);
  // Reads a payload written by WriteJPEGPayload at the stream's position.
  // False, bitmap unchanged, at the stream's end or on a damaged payload.
  static bool ReadJPEGPayload(std::istream& stream, Bitmap32& bitmap);

  void CloseIndex() { index_stream_.reset(); }
  void ClearCache() { cache_.clear(); }

private:
  // False when the index stream holds no whole entry at position.
  bool ReadIndexEntry(std::int64_t position, TIndexEntry& entry);
  void KeepInMemory(const Bitmap32& bitmap, std::int64_t record_id);

  std::unique_ptr<std::iostream> index_stream_;
  std::iostream* data_stream_ = nullptr;
  std::int32_t header_size_ = 0;
  std::int32_t record_size_ = 0;
  TOnRecordSeek on_record_seek_;
  std::int32_t storage_kind_ = 1;
  std::int32_t jpeg_quality_ = 80;
  bool progressive_ = false;
  // Keyed by record number, so any record number can be kept without a table
  // as long as the largest one.
  std::map<std::int64_t, TCacheEntry> cache_;
  bool cache_enabled_ = false;
  std::int64_t current_record_ = 0;
  std::int64_t current_position_ = 0;
  TIndexEntry index_entry_;
};

}  // namespace kesta
