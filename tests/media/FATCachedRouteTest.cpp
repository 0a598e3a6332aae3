/*
 * Checks which route TFileSource takes for a frame asked for through its cache: grabbed from the
 * movie, read back from the data stream or copied from memory. SeekCachedFrame leads to an
 * OnBitmapSeek call, where CachedSource notes the record, the operation code and the frame number
 * read from the current bitmap. The tests compare the whole list of events, so order and count
 * matter too.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <utility>
#include <vector>

#include "support/MovieFolder.h"
#include "media/FileSource.h"

namespace kesta {
namespace {

struct SeekEvent {
  std::int64_t record_id;
  std::int32_t operation;
  std::int64_t frame_shown;  // the frame number CurrentBitmap carries, -1 for none

  bool operator==(const SeekEvent&) const = default;
};

void PrintTo(const SeekEvent& e, std::ostream* out) {
  *out << "{" << e.record_id << ", op " << e.operation << ", shows " << e.frame_shown << "}";
}

// A source whose frame cache writes into memory streams and which records
// every OnBitmapSeek.
class CachedSource {
public:
  CachedSource() {
    // The table takes ownership of the index stream but gets only a pointer to data.
    source.FAT().SetIndexStream(std::make_unique<std::stringstream>());
    source.FAT().SetDataStream(&data);
    source.FAT().SetRecordSize(16);
    source.SetOnBitmapSeek([this](TFileSource& sender, std::int64_t id, Bitmap32& bitmap, std::int32_t operation) {
      EXPECT_EQ(&sender, &source);
      EXPECT_EQ(&bitmap, &source.CurrentBitmap());
      events.push_back({id, operation, bitmap.Empty() ? -1 : ReadFrameNumber(bitmap)});
    });
  }

  // Declared before source so that it is destroyed after it: source's table points here.
  std::stringstream data;
  TFileSource source;
  std::vector<SeekEvent> events;
};

TEST(FATCachedRoute, FramesAreGrabbedOnceThenServedByTheCache) {
  TestMovieOptions movie = TestMoviePreset("avi-mpeg4");
  movie.width = 160;
  movie.height = 120;
  movie.frame_count = 30;
  CachedSource cached;
  cached.source.SetFileName(testing::MovieFolder::Shared().Movie("cached_route", movie));

  for (std::int64_t frame : {7, 20, 7, 20}) cached.source.SeekCachedFrame(frame);
  // Nothing was kept in memory until now, so the next seek of 7 still reads the stream; that read
  // leaves the copy which serves the last one.
  cached.source.FAT().SetCacheEnabled(true);
  for (std::int64_t frame : {7, 7}) cached.source.SeekCachedFrame(frame);

  EXPECT_EQ(cached.events, (std::vector<SeekEvent>{{7, TFAT::kRecordAbsent, 7},
                                                   {20, TFAT::kRecordAbsent, 20},
                                                   {7, TFAT::kRecordStored, 7},
                                                   {20, TFAT::kRecordStored, 20},
                                                   {7, TFAT::kRecordStored, 7},
                                                   {7, TFAT::kRecordInMemory, 7}}));
  EXPECT_EQ(cached.source.CurrentBitmap().Width(), 160);
}

TEST(FATCachedRoute, AFrameThatCannotBeGrabbedIsNotStored) {
  CachedSource cached;  // no file: nothing to grab
  cached.source.SeekCachedFrame(3);
  // Absent again: the failed grab left no index entry behind.
  cached.source.SeekCachedFrame(3);
  EXPECT_EQ(cached.events, (std::vector<SeekEvent>{{3, TFAT::kRecordAbsent, -1}, {3, TFAT::kRecordAbsent, -1}}));
  EXPECT_TRUE(cached.data.str().empty());
}

}  // namespace
}  // namespace kesta
