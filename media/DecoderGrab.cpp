/*
 * Packs a grab into the request a decoder reads, unpacks its answer and copies the pixels out of
 * the shared pictures. The request carries only the slot's offset, so a picture is copied after
 * its answer has arrived.
 */
#include "media/DecoderGrab.h"

#include <cstring>

#include "core/Error.h"
#include "media/DecoderProcess.h"
#include "media/DecoderProtocol.h"

namespace kesta {

std::vector<std::uint8_t> GrabRequest(const GrabAsk& ask, const PictureSlot& slot, std::uint64_t shared_bytes) {
  MessageWriter request;
  request.Put(DecoderCall::GetBitmapBits);
  request.Put(ask.Seconds);
  request.Put(ask.Size.Width);
  request.Put(ask.Size.Height);
  request.Put(ask.Output);
  request.Put(slot.Offset);
  request.Put(shared_bytes);
  return request.Bytes();
}

GrabAnswer ReadGrabAnswer(const std::vector<std::uint8_t>& answer) {
  MessageReader reader(answer);
  GrabAnswer grab;
  reader.Get(grab.Grabbed);
  reader.Get(grab.Shown);
  reader.Get(grab.Blank);
  return grab;
}

void CopyPicture(DecoderProcess& decoder, const PictureSlot& slot, Bitmap32& bitmap) {
  // The mapping must reach the slot's end: 320 x 240 at offset 0 needs 307200 bytes.
  const std::uint8_t* pictures = decoder.Pictures(slot.Offset + slot.Bytes());
  bitmap.SetSize(slot.Width, slot.Height);
  std::memcpy(bitmap.Data(), pictures + slot.Offset, slot.Bytes());
}

}  // namespace kesta
