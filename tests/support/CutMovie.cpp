/*
 * Builds a truncated movie by writing a whole one beside the target, copying the first half of its
 * bytes and deleting the whole.
 */
#include "support/CutMovie.h"

#include <fstream>

#include "support/ScratchFolder.h"
#include "tools/TestMovie.h"

namespace kesta::testing {

void MakeCutMovie(const std::filesystem::path& cut) {
  TestMovieOptions options = TestMoviePreset("mp4");
  options.rate_numerator = 25;
  options.frame_count = 250;
  options.width = 160;
  options.height = 120;
  options.audio_codec.clear();
  // An index at the end would be lost with the second half of the bytes.
  options.index_at_front = true;
  const std::filesystem::path whole = cut.string() + ".whole.mp4";
  MakeTestMovie(whole, options);
  const std::string bytes = FileBytes(whole);
  std::ofstream(cut, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 2));
  std::filesystem::remove(whole);
}

}  // namespace kesta::testing
