#pragma once

#include <cstdint>
#include <optional>

#include "media/MediaType.h"

struct AVFormatContext;
struct AVStream;

namespace kesta {

// Media type of a demuxed stream in the layout the stream description reads:
// video as FORMAT_VideoInfo (FORMAT_MPEGVideo, FORMAT_MPEG2Video for MPEG-1
// and MPEG-2) with the codec's four-character code, DV of a .dv file as an
// interleaved stream, audio as FORMAT_WaveFormatEx with its wave format tag,
// subtitles as text, anything else under the closest major type.
TAMMediaType MediaTypeOf(const AVFormatContext* format, const AVStream* stream);

// Length in seconds: the stream's own duration, else the container's; 0 for a
// picture read by an image demuxer; empty when neither is known.
std::optional<double> StreamLengthOf(const AVFormatContext* format, const AVStream* stream);

// The code a video format block names the stream's codec by: the container's
// tag when the codec names know it, else FFmpeg's RIFF tag for the codec when
// they know that, else the container's tag (0 when there is none).
std::uint32_t VideoCompressionCode(const AVStream* stream);

}  // namespace kesta
