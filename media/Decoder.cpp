/*
 * Opens a decoder matched to a stream's codec parameters, with FFmpeg failures thrown as
 * FFmpegError. The context is held by an owning pointer from its allocation, so a throw at a later
 * step still frees it.
 */
#include "media/Decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "media/FFmpegError.h"
#include "media/FrameSizeLimits.h"

namespace kesta {

CodecContextPtr OpenDecoder(const AVStream* stream, int thread_count) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (codec == nullptr) throw FFmpegError(AVERROR_DECODER_NOT_FOUND);
  CodecContextPtr context(avcodec_alloc_context3(codec));
  if (!context) throw FFmpegError(AVERROR(ENOMEM));
  CheckAV(avcodec_parameters_to_context(context.get(), stream->codecpar));
  context->pkt_timebase = stream->time_base;
  // The limit is set before avcodec_open2, so it already holds while the codec initialises.
  context->max_pixels = kMaxFramePixels;
  context->thread_count = thread_count;
  context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
  CheckAV(avcodec_open2(context.get(), codec, nullptr));
  return context;
}

}  // namespace kesta
