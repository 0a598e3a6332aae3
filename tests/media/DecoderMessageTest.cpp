#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/Error.h"
#include "media/DecoderProtocol.h"

namespace kesta {
namespace {

using Keyframes = std::vector<std::optional<double>>;

// A list travels whole, its empty values too; a list that claims more values
// than its message holds, as a broken decoder might send, is refused before
// room is made for them.
TEST(DecoderMessageTest, ListsTravelWholeAndAClaimPastTheEndIsRefused) {
  const Keyframes sent = {8.5, std::nullopt, -0.08, 0.0};
  MessageWriter writer;
  writer.Put(sent);
  writer.Put(std::int32_t{7});
  MessageReader reader(writer.Bytes());
  EXPECT_EQ(reader.Take<Keyframes>(), sent);
  EXPECT_EQ(reader.Take<std::int32_t>(), 7);

  MessageWriter huge;
  huge.Put(std::uint32_t{0xFFFFFFFF});
  huge.Put(true);
  MessageReader huge_reader(huge.Bytes());
  EXPECT_THROW(huge_reader.Take<Keyframes>(), Error);

  std::vector<std::uint8_t> cut = writer.Bytes();
  cut.resize(cut.size() - 8);  // the last value half gone
  MessageReader cut_reader(cut);
  EXPECT_THROW((cut_reader.Take<Keyframes>(), cut_reader.Take<std::int32_t>()), Error);
}

}  // namespace
}  // namespace kesta
