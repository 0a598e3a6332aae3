#pragma once

namespace kesta {

// The loop of a confined decoder: answers each request of the descriptors it
// was started with (DecoderProtocol.h) through the FFmpeg detector on the
// movie's descriptor, until the requests end. decoder_threads as for
// FFmpegDetectors. Returns the process's exit status.
int ServeDecoderRequests(int decoder_threads);

}  // namespace kesta
