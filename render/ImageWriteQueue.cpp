/*
 * Keeps a queue of running encodings, oldest first, and takes finished ones from the front to
 * write them. Submit and WriteAll both go through WriteOldest, which handles success and failure
 * for one picture.
 */
#include "render/ImageWriteQueue.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace kesta {

ImageWriteQueue::ImageWriteQueue(std::size_t limit)
    : limit_(limit != 0 ? limit : std::max<std::size_t>(2, std::thread::hardware_concurrency())) {}

ImageWriteQueue::~ImageWriteQueue() = default;  // each future of std::async waits for its encoding

void ImageWriteQueue::Submit(Bitmap32 picture, std::filesystem::path path, int quality, Written written,
                             Failed failed) {
  while (pending_.size() >= limit_) WriteOldest();
  pending_.push_back({std::async(std::launch::async,
                                 [picture = std::move(picture), path = std::move(path), quality] {
                                   return EncodeImage(picture, path, quality);
                                 }),
                      std::move(written), std::move(failed)});
  // A zero wait just polls. Testing the front alone keeps the order: a finished picture stays
  // queued behind a slower one.
  while (!pending_.empty() && pending_.front().encoded.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
    WriteOldest();
  }
}

void ImageWriteQueue::WriteAll() {
  while (!pending_.empty()) WriteOldest();
}

void ImageWriteQueue::WriteOldest() {
  Pending oldest = std::move(pending_.front());
  pending_.pop_front();
  try {
    // get() rethrows an encoding error, so encoding and writing failures reach the same handler.
    WriteImage(oldest.encoded.get());
  } catch (...) {
    try {
      if (!oldest.failed) throw;
      oldest.failed(std::current_exception());
    } catch (...) {
      // Destroying these futures waits for their encodings to end before the exception travels on.
      pending_.clear();
      throw;
    }
    return;
  }
  // Outside the try, so an exception from this callback is not reported as a failed write.
  if (oldest.written) oldest.written();
}

}  // namespace kesta
