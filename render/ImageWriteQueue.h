#pragma once

#include <cstddef>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <future>

#include "graphics/Bitmap32.h"
#include "graphics/ImageFile.h"

namespace kesta {

// Encodes pictures on threads of their own while the caller goes on with the
// next frame, and writes the files on the caller's thread in the order they
// were handed in, so the files and the errors come out as if each picture had
// been saved at once. At most Limit pictures are in flight: handing in one more
// first writes the oldest, so memory does not grow with the number of pictures.
class ImageWriteQueue {
public:
  // Called on the caller's thread once the file is written.
  using Written = std::function<void()>;
  // Called on the caller's thread with the reason a file could not be written.
  // When it throws, the pictures handed in after this one are dropped unwritten
  // and the exception reaches the caller. An empty one rethrows.
  using Failed = std::function<void(std::exception_ptr)>;

  // Limit 0 means one picture in flight per processor core (at least two).
  explicit ImageWriteQueue(std::size_t limit = 0);
  // Waits for the encodings still running and writes nothing more.
  ~ImageWriteQueue();
  ImageWriteQueue(const ImageWriteQueue&) = delete;
  ImageWriteQueue& operator=(const ImageWriteQueue&) = delete;

  // Starts encoding picture for path (see SaveImage for formats and quality).
  // Writes the oldest pictures that are done, and waits for the oldest while
  // Limit pictures are in flight.
  void Submit(Bitmap32 picture, std::filesystem::path path, int quality, Written written, Failed failed);
  // Writes every picture handed in, in order.
  void WriteAll();
  std::size_t Limit() const { return limit_; }
  std::size_t InFlight() const { return pending_.size(); }

private:
  struct Pending {
    std::future<EncodedImage> encoded;
    Written written;
    Failed failed;
  };
  // Waits for the oldest picture and writes it.
  void WriteOldest();

  std::size_t limit_;
  std::deque<Pending> pending_;
};

}  // namespace kesta
