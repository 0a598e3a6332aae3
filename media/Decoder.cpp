/*
 * Opens the decoder for one stream: finds the codec, fills a fresh context from the stream's
 * parameters and the settings for size and threads, and opens it last, since the settings must be
 * in place by then.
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
  // FFmpeg's size check refuses a frame with more pixels than this instead of allocating it.
  context->max_pixels = kMaxFramePixels;
  // Threaded Theora (and VP3) decoding does not give the same pictures twice: one thread does.
  const bool repeatable_threads = codec->id != AV_CODEC_ID_THEORA && codec->id != AV_CODEC_ID_VP3;
  context->thread_count = repeatable_threads ? thread_count : 1;
  context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
  CheckAV(avcodec_open2(context.get(), codec, nullptr));
  return context;
}

}  // namespace kesta
