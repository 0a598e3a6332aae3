#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/Error.h"
#include "graphics/ImageFile.h"
#include "render/ImageWriteQueue.h"
#include "support/ScratchFolder.h"

namespace kesta {
namespace fs = std::filesystem;
namespace {

// A picture whose encoding takes longer the larger Size is, with a pattern of its own.
Bitmap32 Picture(std::int32_t size, std::uint32_t seed) {
  Bitmap32 picture(size, size);
  for (std::int32_t y = 0; y < size; ++y) {
    for (std::int32_t x = 0; x < size; ++x) picture.SetPixel(x, y, 0xFF000000u | ((x * 7 + y * 13) * seed & 0xFFFFFFu));
  }
  return picture;
}

// Pictures written beside the caller come out as SaveImage writes them at once,
// in the order they were handed in, with at most Limit in flight.
TEST(ImageWriteQueueTest, FilesAreThoseOfSaveImageWrittenInOrder) {
  ScratchFolder folder;
  for (const char* extension : {".jpg", ".png", ".gif"}) {
    SCOPED_TRACE(extension);
    ImageWriteQueue queue(3);
    std::vector<int> written;
    // The first pictures are the largest, so they finish encoding last.
    const std::vector<std::int32_t> sizes = {400, 300, 16, 8, 200, 4};
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      const fs::path path = folder / ("queued" + std::to_string(i) + extension);
      queue.Submit(Picture(sizes[i], static_cast<std::uint32_t>(i + 1)), path, 75,
                   [&written, i] { written.push_back(static_cast<int>(i)); }, ImageWriteQueue::Failed{});
      EXPECT_LE(queue.InFlight(), queue.Limit());
    }
    queue.WriteAll();
    EXPECT_EQ(written, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(queue.InFlight(), 0u);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      const fs::path at_once = folder / ("at once" + std::to_string(i) + extension);
      SaveImage(Picture(sizes[i], static_cast<std::uint32_t>(i + 1)), at_once, 75);
      EXPECT_EQ(FileBytes(folder / ("queued" + std::to_string(i) + extension)), FileBytes(at_once)) << i;
    }
  }
}

// A failure reaches Failed on the caller's thread in its turn. When Failed
// goes on, the later pictures are written; when it throws, they are dropped
// and the exception reaches the caller.
TEST(ImageWriteQueueTest, AFailureIsHandledInItsTurn) {
  for (const bool fatal : {false, true}) {
    SCOPED_TRACE(fatal);
    ScratchFolder folder;
    ImageWriteQueue queue(2);
    std::vector<std::string> events;
    auto written = [&events](std::string name) { return [&events, name] { events.push_back("wrote " + name); }; };
    auto failed = [&events, fatal](std::exception_ptr failure) {
      try {
        std::rethrow_exception(failure);
      } catch (const Error& error) {
        events.push_back(std::string("failed: ") + error.what());
      }
      if (fatal) std::rethrow_exception(failure);
    };
    const fs::path missing = folder / "no such folder" / "b.png";
    auto run = [&] {
      queue.Submit(Picture(64, 1), folder / "a.png", 75, written("a"), failed);
      queue.Submit(Picture(64, 2), missing, 75, written("b"), failed);
      for (const char* name : {"c", "d", "e"}) {
        queue.Submit(Picture(64, 3), folder / (std::string(name) + ".png"), 75, written(name), failed);
      }
      queue.WriteAll();
    };
    const std::string failure = "failed: Cannot write \"" + missing.string() + "\"";
    if (fatal) {
      EXPECT_THROW(run(), Error);
      ASSERT_EQ(events.size(), 2u);
      EXPECT_FALSE(fs::exists(folder / "e.png"));
      EXPECT_EQ(queue.InFlight(), 0u);
    } else {
      run();
      ASSERT_EQ(events.size(), 5u);
      EXPECT_EQ(events[4], "wrote e");
      EXPECT_TRUE(fs::exists(folder / "e.png"));
    }
    EXPECT_EQ(events[0], "wrote a");
    EXPECT_EQ(events[1].rfind(failure, 0), 0u) << events[1];
  }
}

}  // namespace
}  // namespace kesta
