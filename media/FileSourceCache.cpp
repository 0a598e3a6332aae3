#include "media/FileSource.h"

namespace kesta {

void TFileSource::SeekCachedFrame(std::int64_t frame_no) { fat_.SeekRecord(frame_no); }

void TFileSource::FATRecordSeek(TFAT&, std::int64_t record_id, std::int32_t& operation) {
  switch (operation) {
    case TFAT::kRecordAbsent:
      // Storing after a failed grab would file an older picture under this frame for good.
      if (GetFrameBitmap(current_bitmap_, record_id)) fat_.WriteRecord(current_bitmap_, record_id);
      break;
    case TFAT::kRecordStored: {
      TRecordHeader header;
      fat_.ReadRecord(current_bitmap_, header, record_id);
      break;
    }
    case TFAT::kRecordInMemory:
      fat_.ReadCachedRecord(current_bitmap_, record_id);
      break;
    default:
      break;
  }
  if (on_bitmap_seek_) on_bitmap_seek_(*this, record_id, current_bitmap_, operation);
}

}  // namespace kesta
