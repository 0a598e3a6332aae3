#pragma once

#include "media/FFmpegPtr.h"

struct AVStream;

namespace kesta {

// An opened decoder for the stream, refusing frames larger than
// kMaxFramePixels. thread_count 0 lets FFmpeg choose. Throws FFmpegError
// ("Decoder not found" when FFmpeg has none for the stream's codec).
// Theora and VP3, whose threaded decoding is not repeatable, get one thread.
CodecContextPtr OpenDecoder(const AVStream* stream, int thread_count);

}  // namespace kesta
