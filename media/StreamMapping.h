#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "media/MediaDetector.h"
#include "media/MediaType.h"
#include "media/PictureTurn.h"

struct AVFormatContext;
struct AVStream;

namespace kesta {

// Media type of a demuxed stream in the layout the stream description reads:
// video as FORMAT_VideoInfo (FORMAT_MPEGVideo, FORMAT_MPEG2Video for MPEG-1
// and MPEG-2) with the codec's four-character code, audio as
// FORMAT_WaveFormatEx with its wave format tag, subtitles as text, anything
// else under the closest major type.
// A video stream's format block names `rate` as its frame rate when given
// (the rate its pictures keep, where the container's is its clock).
TAMMediaType MediaTypeOf(const AVStream* stream, std::optional<MovieRate> rate = std::nullopt);

// Whether the file is read by an image demuxer: one picture, however its stream is described.
bool IsImageDemuxer(const AVFormatContext* format);

// FFmpeg's name of the stream's codec where the codec tables do not name the
// code of its media type, or name it as another codec; empty where they name it.
std::string CodecNameOf(const AVStream* stream);

// Length in seconds: the stream's own duration, else the container's; 0 for a
// picture read by an image demuxer; empty when neither is known.
std::optional<double> StreamLengthOf(const AVFormatContext* format, const AVStream* stream);

// The code a video format block names the stream's codec by: the container's
// tag when the classic codec names know it, else FFmpeg's RIFF tag for the
// codec when they know that. Otherwise a compressed stream takes the
// container's four-character tag, else the RIFF tag, else the ISO (MP4) tag;
// 0 stays for uncompressed pictures without a tag.
std::uint32_t VideoCompressionCode(const AVStream* stream);

// The turn the stream's display matrix asks for; none when it has no matrix.
PictureTurn TurnOf(const AVStream* stream);

// The shown size of a video stream (see TMediaDetector::StreamDisplaySize);
// empty for other streams and for a stream without a frame size.
std::optional<PictureSize> DisplaySizeOf(AVFormatContext* format, AVStream* stream);

// The wave format tag of an audio stream: the container's when it keeps one
// (AVI, WAV, ASF), else the tag of the stream's codec.
std::uint16_t AudioFormatTag(const AVStream* stream);

}  // namespace kesta
