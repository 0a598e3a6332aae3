/*
 * Runs the decoder's side: reads a request, calls the detector, writes the answer, and repeats
 * until the requests end. Answers therefore leave in the order of the requests. The detector and
 * the picture mapping live across requests, so what one call sets is there for the next. A grab
 * leaves its pixels in the shared pictures and sends only facts about them, and an exception
 * becomes an error answer instead of ending the loop.
 */
#include "media/DecoderServer.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>

#include "core/Error.h"
#include "graphics/Bitmap32.h"
#include "media/DecoderFailure.h"
#include "media/DecoderGrab.h"
#include "media/DecoderProtocol.h"
#include "media/MediaDetector.h"

namespace kesta {
namespace {

// The shared pictures as this process maps them. The caller names the size it
// wants; they are grown here, since a limit on the caller's file sizes (a
// full-disk simulation, a quota) must not stop its pictures.
class PictureMapping {
public:
  ~PictureMapping() { Unmap(); }

  std::uint8_t* At(std::uint64_t offset, std::uint64_t bytes, std::uint64_t size) {
    if (offset + bytes > size) throw Error("a picture lies outside the shared pictures");
    // Mapped anew only when the size asked for changes; the pointer from an earlier call is
    // invalid after that.
    if (size != size_) {
      Unmap();
      struct stat status {};
      if (fstat(kPicturesFd, &status) != 0) throw Error("the shared pictures are gone");
      // Grows the file but never cuts it, as the caller may still have the larger size mapped.
      // With 4000 bytes there, a request for 1000 maps less and leaves the file alone.
      if (static_cast<std::uint64_t>(status.st_size) < size && ftruncate(kPicturesFd, static_cast<off_t>(size)) != 0) {
        throw DecoderOutOfMemory();
      }
      void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, kPicturesFd, 0);
      if (mapped == MAP_FAILED) throw DecoderOutOfMemory();
      data_ = static_cast<std::uint8_t*>(mapped);
      size_ = size;
    }
    return data_ + offset;
  }

private:
  void Unmap() {
    if (data_ != nullptr) munmap(data_, size_);
    // Cleared so that a failure between unmapping and the new mapping leaves no stale pointer, and
    // the next call maps again.
    data_ = nullptr;
    size_ = 0;
  }

  std::uint8_t* data_ = nullptr;
  std::uint64_t size_ = 0;
};

// The status byte goes first, where DecoderProcess::ValueOf looks for it.
template <typename T>
void Answer(MessageWriter& out, const T& value) {
  out.Put(kAnswerValue);
  out.Put(value);
}

void AnswerBitmap(TMediaDetector& detector, MessageReader& in, MessageWriter& out, PictureMapping& pictures) {
  GrabAsk ask;
  // The reads follow the order in which GrabRequest puts the values.
  in.Get(ask.Seconds);
  in.Get(ask.Size.Width);
  in.Get(ask.Size.Height);
  in.Get(ask.Output);
  const auto offset = in.Take<std::uint64_t>();
  const auto size = in.Take<std::uint64_t>();
  const PictureSize delivered = ask.Delivered();
  // Checked before Bytes(), whose cast to unsigned would turn a negative side into a huge one.
  if (ask.Size.Width <= 0 || ask.Size.Height <= 0 || delivered.Width <= 0 || delivered.Height <= 0) {
    throw Error("a picture size must be positive");
  }
  const std::uint64_t bytes = PictureSlot{offset, delivered.Width, delivered.Height}.Bytes();
  // Mapped before decoding, so a slot outside the pictures or a lack of memory is found without
  // the work of a grab.
  std::uint8_t* target = pictures.At(offset, bytes, size);
  Bitmap32 bitmap;
  // Set for each grab, also when empty, so an earlier grab's output does not carry over.
  detector.SetPictureOutput(ask.Output);
  const bool grabbed = detector.GetBitmapBits(ask.Seconds, ask.Size.Width, ask.Size.Height, bitmap);
  // The copy below takes its length from the delivered size, so a smaller bitmap would be read
  // past its end.
  if (grabbed && (bitmap.Width() != delivered.Width || bitmap.Height() != delivered.Height)) {
    throw Error("a picture came back at another size");
  }
  // The pixels are in place before the answer is written, so the caller can copy them as soon as
  // it has read it.
  if (grabbed) std::memcpy(target, bitmap.Data(), bytes);
  Answer(out, grabbed);
  // Put even when nothing was grabbed, because ReadGrabAnswer reads all three values either way.
  out.Put(grabbed ? detector.LastShownFrame() : std::nullopt);
  out.Put(grabbed && detector.LastPictureBlank());
}

MessageWriter ErrorAnswer(std::uint8_t kind, const std::string& text) {
  MessageWriter out;
  out.Put(kind);
  out.Put(text);
  return out;
}

// One line per call; the request's arguments are read in the order the caller put them.
void ServeCall(TMediaDetector& detector, DecoderCall call, MessageReader& in, MessageWriter& out,
               PictureMapping& pictures) {
  switch (call) {
    case DecoderCall::SetFilename: return Answer(out, detector.SetFilename(in.Take<std::string>()));
    case DecoderCall::OutputStreams: return Answer(out, detector.OutputStreams());
    // A call without a result answers true, so its answer still has the form of a status byte and
    // a value.
    case DecoderCall::SetCurrentStream: detector.SetCurrentStream(in.Take<std::int32_t>()); return Answer(out, true);
    case DecoderCall::StreamLength: return Answer(out, detector.StreamLength());
    case DecoderCall::StreamMediaType: return Answer(out, detector.StreamMediaType());
    case DecoderCall::StreamDisplaySize: return Answer(out, detector.StreamDisplaySize());
    case DecoderCall::StreamLanguage: return Answer(out, detector.StreamLanguage());
    case DecoderCall::VideoRate: return Answer(out, detector.VideoRate());
    case DecoderCall::VideoFrameCount: return Answer(out, detector.VideoFrameCount());
    case DecoderCall::MainVideoStream: return Answer(out, detector.MainVideoStream());
    case DecoderCall::StreamCodecName: return Answer(out, detector.StreamCodecName());
    case DecoderCall::RenderPlayback: return Answer(out, detector.RenderPlayback(in.Take<std::string>()));
    case DecoderCall::SetQuickLook: detector.SetQuickLook(in.Take<bool>()); return Answer(out, true);
    case DecoderCall::PlanGrabs: {
      // Taken in statements of their own, since C++ leaves open the order in which a call's
      // arguments are evaluated; two reads within one call could swap width and height.
      const auto seconds = in.Take<std::vector<double>>();
      const auto width = in.Take<std::int32_t>();
      detector.PlanGrabs(seconds, width, in.Take<std::int32_t>());
      return Answer(out, true);
    }
    case DecoderCall::KeyframeTimes: return Answer(out, detector.KeyframeTimes(in.Take<std::vector<double>>()));
    case DecoderCall::GetBitmapBits: return AnswerBitmap(detector, in, out, pictures);
  }
}

}  // namespace

int ServeDecoderRequests(int decoder_threads) {
  const std::unique_ptr<TMediaDetector> detector = CreateFFmpegMediaDetectorOnDescriptor(kMovieFd, decoder_threads);
  PictureMapping pictures;
  while (const std::optional<std::vector<std::uint8_t>> request = ReadMessage(kRequestsFd)) {
    MessageWriter out;
    try {
      MessageReader in(*request);
      // The call's number is taken before ServeCall's body runs, so in then stands at the first
      // argument.
      ServeCall(*detector, in.Take<DecoderCall>(), in, out, pictures);
    } catch (const std::bad_alloc&) {
      // Replaces whatever was already put, so a half-built value is not sent. This handler must
      // precede the one for std::exception, which would also catch bad_alloc.
      out = ErrorAnswer(kAnswerError, DecoderOutOfMemory().what());
    } catch (const GrabFailed& failure) {
      out = ErrorAnswer(kAnswerGrabFailed, failure.what());
    } catch (const std::exception& error) {
      // The error is the caller's to act on, as if the detector ran in its process.
      out = ErrorAnswer(kAnswerError, error.what());
    }
    // A failed write means the caller is gone, so there is nobody left to serve.
    if (!WriteMessage(kAnswersFd, out.Bytes())) return 1;
  }
  return 0;
}

}  // namespace kesta
