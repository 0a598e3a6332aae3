// Feeds arbitrary index and data streams to the frame cache reader.
// Input: header size (signed byte), record size, flags, index length (2 bytes,
// little-endian), the index stream, then the data stream.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "core/Error.h"
#include "media/FAT.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
  using namespace kesta;
  if (size < 5) return 0;
  const auto header_size = static_cast<std::int8_t>(input[0]);
  const int record_size = input[1] % (TFAT::kMaxRecordSize + 1);
  const bool cache = input[2] & 1;
  const bool write_absent = input[2] & 2;
  const std::size_t index_length = std::min<std::size_t>(input[3] | input[4] << 8, size - 5);
  const char* bytes = reinterpret_cast<const char*>(input + 5);

  TFAT fat;
  fat.SetHeaderSize(header_size);
  fat.SetRecordSize(record_size);
  fat.SetCacheEnabled(cache);
  fat.SetIndexStream(std::make_unique<std::stringstream>(std::string(bytes, index_length)));
  std::stringstream data(std::string(bytes + index_length, size - 5 - index_length));
  fat.SetDataStream(&data);

  Bitmap32 current(4, 4);
  fat.SetOnRecordSeek([&](TFAT& sender, std::int64_t id, std::int32_t& operation) {
    TRecordHeader header;
    if (operation == TFAT::kRecordAbsent && write_absent) {
      try {
        sender.WriteRecord(current, id);
      } catch (const Error&) {
        // Writing reports a record number without a position; reading never throws.
      }
    }
    if (operation == TFAT::kRecordStored) sender.ReadRecord(current, header, id);
    if (operation == TFAT::kRecordInMemory) sender.ReadCachedRecord(current, id);
  });
  for (std::int64_t id : {0, 1, 2, 3, 0, 1, -1, 40}) fat.SeekRecord(id);
  return 0;
}
