/*
 * Tests TFAT, a store of pictures made of an index stream of fixed-size entries and a data stream
 * of records. Writing appends a record to the data and puts its offset in the index entry at the
 * record's position; seeking reads that entry and hands the handler a code for absent, stored or
 * in memory. The fixture keeps both streams in real files, so tests can compare the exact bytes
 * and attach the files again as a later run would. The last tests feed damaged files and bare
 * payloads, which must fail without touching the caller's bitmap.
 */
#include "media/FAT.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Error.h"
#include "graphics/JpegCodec.h"
#include "support/ScratchFolder.h"

namespace kesta {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Asymmetric and smooth, so JPEG keeps it close and a flipped picture shows.
Bitmap32 Picture(std::int32_t width = 40, std::int32_t height = 24) {
  Bitmap32 bitmap(width, height);
  // At the default size the channels peak at 39 * 6 = 234 and 23 * 10 = 230. A width over 43 or a
  // height over 26 would carry into the neighbouring channel.
  for (std::int32_t y = 0; y < height; ++y)
    for (std::int32_t x = 0; x < width; ++x)
      bitmap.SetPixel(x, y, 0xFF000000u | static_cast<std::uint32_t>(x * 6) << 16 | static_cast<std::uint32_t>(y * 10) << 8 | 0x40);
  return bitmap;
}

// Average difference per colour channel, on a scale of 0 to 255, with alpha left out. Walks a's
// size, so b must be at least as large; tests that doubt the size assert it first.
double MeanError(const Bitmap32& a, const Bitmap32& b) {
  double total = 0;
  for (std::int32_t y = 0; y < a.Height(); ++y)
    for (std::int32_t x = 0; x < a.Width(); ++x)
      for (int shift : {0, 8, 16}) total += std::abs(int(a.Pixel(x, y) >> shift & 0xFF) - int(b.Pixel(x, y) >> shift & 0xFF));
  return total / (3.0 * a.Width() * a.Height());
}

// Lowest byte first, for a width of at most 8. Little(37, 8) is 0x25 and seven zeros; a negative
// value keeps its two's complement, so -5 in 4 bytes is FB FF FF FF.
Bytes Little(std::int64_t value, std::size_t width) {
  Bytes bytes(width);
  for (std::size_t i = 0; i < width; ++i) bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
  return bytes;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// An index file and a data file in a scratch folder, attached to a table
// with 16-byte entries and no index header.
class FATFiles : public testing::Test {
protected:

  // Attaches the files, created empty or holding the given bytes.
  void Attach(const Bytes& index = {}, const Bytes& data = {}) {
    // The files must exist before Reattach, because opening for both reading and writing does not
    // create them.
    WriteFile(folder_.Path() / "index", index);
    WriteFile(folder_.Path() / "data", data);
    Reattach();
  }
  // Attaches the existing files again, as a later run would.
  void Reattach() {
    // Closing first writes out what is buffered, and an fstream that is still open would refuse to
    // open again.
    fat_.CloseIndex();
    data_.close();
    data_.open(folder_.Path() / "data", std::ios::in | std::ios::out | std::ios::binary);
    fat_.SetIndexStream(std::make_unique<std::fstream>(folder_.Path() / "index", std::ios::in | std::ios::out | std::ios::binary));
    fat_.SetDataStream(&data_);
    fat_.SetRecordSize(16);
  }
  Bytes Data() {
    // Written out first, since ReadFile opens the file separately and would miss buffered bytes.
    data_.flush();
    return ReadFile(folder_.Path() / "data");
  }
  Bytes Index() {
    fat_.IndexStream()->flush();
    return ReadFile(folder_.Path() / "index");
  }
  // The operation code SeekRecord reports for record_id.
  std::int32_t Seek(std::int64_t record_id) {
    std::int32_t reported = 0;
    // The handler refers to locals of this call, so a test that calls SeekRecord directly must
    // install its own handler first.
    fat_.SetOnRecordSeek([&](TFAT& sender, std::int64_t id, std::int32_t& operation) {
      EXPECT_EQ(&sender, &fat_);
      EXPECT_EQ(id, record_id);
      reported = operation;
    });
    fat_.SeekRecord(record_id);
    return reported;
  }

  static void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  static Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }

  // Declaration order matters: fat_ goes first on destruction, then the data stream it points to,
  // then the folder holding the files.
  ScratchFolder folder_;
  std::fstream data_;
  TFAT fat_;
};

TEST_F(FATFiles, AbsentRecordReadsTheEntryAtItsPosition) {
  Attach();
  EXPECT_EQ(Seek(5), TFAT::kRecordAbsent);
  EXPECT_EQ(fat_.CurrentRecord(), 5);
  // 5 * 16 bytes, with no header in front.
  EXPECT_EQ(fat_.CurrentPosition(), 80);

  fat_.SetHeaderSize(100);
  fat_.SetRecordSize(8);
  // Header plus record times size: 100 + 5 * 8 = 140, and 100 - 2 * 8 = 84. For 2^62 the product
  // would be 2^65, too large for 64 bits, and -1 is returned instead.
  EXPECT_EQ(fat_.RecordPosition(5), 140);
  EXPECT_EQ(fat_.RecordPosition(-2), 84);
  EXPECT_EQ(fat_.RecordPosition(std::int64_t{1} << 62), -1);
}

TEST_F(FATFiles, WrittenRecordIsAppendedIndexedAndReadBack) {
  // Existing data of an odd length shows that the record goes to the end, at offset 37, without
  // alignment.
  const Bytes earlier(37, 0xAB);
  Attach({}, earlier);
  const Bitmap32 picture = Picture();
  fat_.WriteRecord(picture, 5);

  const Bytes data = Data();
  ASSERT_GT(data.size(), 37u + 12u);
  // A record is an 8-byte header whose first byte is the storage kind, a 4-byte length, then the
  // JPEG: here at 37, 45 and 49.
  EXPECT_EQ(Bytes(data.begin() + 37, data.begin() + 45), Bytes({1, 0, 0, 0, 0, 0, 0, 0}));
  const std::size_t length = data.size() - 37 - 12;
  EXPECT_EQ(Bytes(data.begin() + 45, data.begin() + 49), Little(static_cast<std::int64_t>(length), 4));
  EXPECT_EQ(Bytes(data.begin() + 49, data.begin() + 52), Bytes({0xFF, 0xD8, 0xFF}));
  // Entries 0 to 4 are filled with zeros to reach position 80. Entry 5 holds the offset in its
  // first 8 bytes and zeros in the rest.
  EXPECT_EQ(Index(), Concat({Bytes(80, 0), Little(37, 8), Bytes(8, 0)}));

  Reattach();
  EXPECT_EQ(Seek(5), TFAT::kRecordStored);
  EXPECT_EQ(fat_.IndexEntry().DataOffset, 37);
  Bitmap32 read(1, 1);
  TRecordHeader header{};
  ASSERT_TRUE(fat_.ReadRecord(read, header, 5));
  EXPECT_EQ(header[0], 1);
  ASSERT_EQ(read.Width(), picture.Width());
  ASSERT_EQ(read.Height(), picture.Height());
  EXPECT_LT(MeanError(read, picture), 3.0);
  EXPECT_EQ(Seek(4), TFAT::kRecordAbsent);  // its entry lies before record 5's and is zero
  EXPECT_EQ(Seek(6), TFAT::kRecordAbsent);  // beyond the end of the index
}

TEST_F(FATFiles, FirstRecordOfAnEmptyDataStreamCanBeFoundAgain) {
  Attach();
  for (bool progressive : {false, true}) {
    fat_.SetProgressive(progressive);
    // Record 0 is written in the first round and record 3, with the progressive setting, in the
    // second.
    fat_.WriteRecord(Picture(), progressive ? 3 : 0);
  }
  const Bytes data = Data();
  // An offset of 0 would look like an absent entry, so eight zero bytes go in before the first
  // record, which then starts at 8 with its storage kind.
  EXPECT_EQ(Bytes(data.begin(), data.begin() + 9), Bytes({0, 0, 0, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(Seek(0), TFAT::kRecordStored);
  EXPECT_EQ(fat_.IndexEntry().DataOffset, 8);
  for (std::int64_t record : {0, 3}) {
    Bitmap32 read;
    TRecordHeader header;
    ASSERT_TRUE(fat_.ReadRecord(read, header, record)) << record;
    EXPECT_LT(MeanError(read, Picture()), 3.0);
  }
}

TEST_F(FATFiles, OtherStorageKindsStoreTheHeaderAlone) {
  Attach({}, Bytes(8, 0));
  fat_.SetStorageKind(2);
  fat_.WriteRecord(Picture(), 1);
  EXPECT_EQ(Data(), Concat({Bytes(8, 0), Bytes({2, 0, 0, 0, 0, 0, 0, 0})}));
  EXPECT_EQ(Seek(1), TFAT::kRecordStored);
  Bitmap32 read(3, 3, 0xFF112233u);
  TRecordHeader header{};
  // Reading fails for want of a picture, yet the header is still filled in so the caller can see
  // the kind.
  EXPECT_FALSE(fat_.ReadRecord(read, header, 1));
  EXPECT_EQ(header[0], 2);
  EXPECT_EQ(read, Bitmap32(3, 3, 0xFF112233u));
}

// The handler a media source installs: grab and store, read, or copy from memory.
TEST_F(FATFiles, SeekCyclesServeEachRecordByTheRouteItsCodeNames) {
  for (bool cache : {false, true}) {
    SCOPED_TRACE(cache);
    Attach();
    fat_.SetCacheEnabled(cache);
    Bitmap32 current;
    std::vector<std::int32_t> codes;
    // The two ids give different widths, 20 + 3 = 23 and 20 + 4 = 24, so a mix-up of records
    // shows.
    const auto picture_of = [](std::int64_t id) { return Picture(20 + static_cast<std::int32_t>(id % 13), 16); };
    fat_.SetOnRecordSeek([&](TFAT& sender, std::int64_t id, std::int32_t& operation) {
      codes.push_back(operation);
      if (operation == TFAT::kRecordAbsent) {
        current = picture_of(id);
        // Stores from inside the seek's own callback, so WriteRecord must work while SeekRecord is
        // still running.
        sender.WriteRecord(current, id);
      } else if (operation == TFAT::kRecordStored) {
        TRecordHeader header;
        EXPECT_TRUE(sender.ReadRecord(current, header, id));
      } else if (operation == TFAT::kRecordInMemory) {
        EXPECT_TRUE(sender.ReadCachedRecord(current, id));
        EXPECT_EQ(current, picture_of(id));  // the very picture written
      }
    });
    for (std::int64_t id : {3, 100000, 3, 100000}) {
      fat_.SeekRecord(id);
      // Only the width is compared here, because a picture read from the stream has been through
      // JPEG and is no longer exact.
      EXPECT_EQ(current.Width(), picture_of(id).Width());
    }
    const auto again = cache ? TFAT::kRecordInMemory : TFAT::kRecordStored;
    EXPECT_EQ(codes, (std::vector<std::int32_t>{1, 1, again, again}));

    // The memory copy answers without the index stream.
    fat_.CloseIndex();
    EXPECT_EQ(Seek(3), cache ? TFAT::kRecordInMemory : TFAT::kRecordAbsent);
    fat_.ClearCache();
  }
}

TEST_F(FATFiles, ReadingARecordKeepsAMemoryCopyOnlyWhenItSucceeds) {
  Attach();
  // Written while the cache is still off, so record 0 has no memory copy until ReadRecord makes
  // one.
  fat_.WriteRecord(Picture(), 0);
  fat_.SetCacheEnabled(true);
  Bitmap32 read;
  TRecordHeader header;
  EXPECT_FALSE(fat_.ReadRecord(read, header, 1));  // absent
  EXPECT_EQ(Seek(1), TFAT::kRecordAbsent);
  ASSERT_TRUE(fat_.ReadRecord(read, header, 0));
  EXPECT_EQ(Seek(0), TFAT::kRecordInMemory);
  Bitmap32 copy;
  EXPECT_TRUE(fat_.ReadCachedRecord(copy, 0));
  // The copy is the decoded picture itself, equal to the last pixel.
  EXPECT_EQ(copy, read);
}

TEST(FAT, RecordSizeIsLimitedToTheBytesOfAnEntry) {
  TFAT fat;
  EXPECT_THROW(fat.SetRecordSize(17), Error);
  EXPECT_THROW(fat.SetRecordSize(-1), Error);
  fat.SetRecordSize(16);
  EXPECT_EQ(fat.RecordSize(), 16);
}

TEST(FAT, WithoutStreamsRecordsAreAbsentAndCannotBeWritten) {
  TFAT fat;
  std::int32_t reported = 0;
  fat.SetOnRecordSeek([&](TFAT&, std::int64_t, std::int32_t& operation) { reported = operation; });
  fat.SeekRecord(2);
  EXPECT_EQ(reported, TFAT::kRecordAbsent);
  Bitmap32 bitmap;
  TRecordHeader header;
  EXPECT_FALSE(fat.ReadRecord(bitmap, header, 2));
  EXPECT_FALSE(fat.ReadCachedRecord(bitmap, 2));
  // Reads without streams just report failure, but a write throws, so a picture cannot be lost
  // unnoticed.
  EXPECT_THROW(fat.WriteRecord(Picture(), 2), Error);
}

// Must stay baseline: JpegClaiming looks for the marker FF C0, while a progressive JPEG has FF C2.
Bytes SmallJpeg() { return EncodeJPEG(Picture(), 80, false); }

// A JPEG whose frame header claims width x height pixels.
Bytes JpegClaiming(std::uint16_t width, std::uint16_t height) {
  Bytes jpeg = SmallJpeg();
  for (std::size_t i = 0; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      // After the marker come two length bytes and one for precision, then height and width, high
      // byte first. 65000 becomes FD E8. The loop bound keeps i + 8 inside the data.
      jpeg[i + 5] = height >> 8, jpeg[i + 6] = height & 0xFF;
      jpeg[i + 7] = width >> 8, jpeg[i + 8] = width & 0xFF;
      return jpeg;
    }
  }
  ADD_FAILURE() << "no frame header";
  return jpeg;
}

// The claimed length is separate from the JPEG's real size, so that a test can make it lie.
Bytes Record(const Bytes& jpeg, std::int64_t claimed_length) {
  return Concat({Bytes{1, 0, 0, 0, 0, 0, 0, 0}, Little(claimed_length, 4), jpeg});
}

TEST_F(FATFiles, DamagedFilesReadAsNothing) {
  const Bytes lead(8, 0);
  const Bytes good = SmallJpeg();
  Bytes garbled = good;
  // Flips bits in the second half but spares the last two bytes, the end marker, so the file still
  // ends as a JPEG should.
  for (std::size_t i = good.size() / 2; i < good.size() - 2; ++i) garbled[i] ^= 0x5A;
  const Bytes truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
  const auto entry = [](std::int64_t offset) { return Concat({Little(offset, 8), Bytes(8, 0)}); };
  // Each case damages one thing in a layout that otherwise puts a sound record at offset 8, after
  // the lead. Garbled and truncated JPEGs carry their true length, so the length check passes and
  // the decoder has to notice. The huge claim would need 65000 * 65000 * 4 bytes, about 17 GB.
  const struct {
    const char* name;
    Bytes index;
    Bytes data;
  } cases[] = {
      {"offset past the end", entry(4096), Concat({lead, Record(good, std::ssize(good))})},
      {"negative offset", entry(-8), Concat({lead, Record(good, std::ssize(good))})},
      {"entry cut short", Bytes{8, 0, 0}, Concat({lead, Record(good, std::ssize(good))})},
      {"header cut short", entry(8), Concat({lead, Bytes{1, 0, 0}})},
      {"no payload after a JPEG header", entry(8), Concat({lead, Bytes{1, 0, 0, 0, 0, 0, 0, 0}})},
      {"negative length", entry(8), Concat({lead, Record(good, -5)})},
      {"zero length", entry(8), Concat({lead, Record(good, 0)})},
      {"length beyond the stream", entry(8), Concat({lead, Record(good, 0x7FFFFFFF)})},
      {"length one beyond the stream", entry(8), Concat({lead, Record(good, std::ssize(good) + 1)})},
      {"garbled JPEG", entry(8), Concat({lead, Record(garbled, std::ssize(garbled))})},
      {"truncated JPEG", entry(8), Concat({lead, Record(truncated, std::ssize(truncated))})},
      {"JPEG claiming a huge picture", entry(8), Concat({lead, Record(JpegClaiming(65000, 65000), std::ssize(good))})},
      {"not a JPEG", entry(8), Concat({lead, Record(Bytes(64, 0x20), 64)})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Attach(c.index, c.data);
    // A known picture that each failed read must leave as it was.
    Bitmap32 bitmap(2, 2, 0xFF0000FFu);
    TRecordHeader header;
    EXPECT_FALSE(fat_.ReadRecord(bitmap, header, 0));
    EXPECT_FALSE(fat_.ReadCachedRecord(bitmap, 0));
    EXPECT_EQ(bitmap, Bitmap32(2, 2, 0xFF0000FFu));
  }
  // The intact record of the same layout reads.
  Attach(entry(8), Concat({lead, Record(good, std::ssize(good))}));
  Bitmap32 bitmap;
  TRecordHeader header;
  // Without this check, the cases above would also pass if every read failed.
  EXPECT_TRUE(fat_.ReadRecord(bitmap, header, 0));
}

TEST(FAT, PayloadAtTheEndOfTheStreamReadsAsNothing) {
  std::stringstream stream;
  const std::int32_t length = TFAT::WriteJPEGPayload(stream, Picture(), true, 50);
  // The returned length counts the JPEG alone, without the 4 length bytes before it.
  EXPECT_EQ(static_cast<std::size_t>(length) + 4, stream.str().size());
  Bitmap32 bitmap;
  stream.seekg(0);
  EXPECT_TRUE(TFAT::ReadJPEGPayload(stream, bitmap));
  EXPECT_LT(MeanError(bitmap, Picture()), 4.0);
  // The first read stopped right behind the payload, so no length is left to read.
  EXPECT_FALSE(TFAT::ReadJPEGPayload(stream, bitmap));  // now at the end
}

}  // namespace
}  // namespace kesta
