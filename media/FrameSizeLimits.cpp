#include "media/FrameSizeLimits.h"

#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

namespace kesta {
namespace {

// Codecs that code each block of a picture with variable-length codes of whole
// bits: a picture costs at least a few bits per 16 x 16 block (black 4K
// pictures take 67 pixels a byte in MPEG-2, 151 in Motion JPEG), so no file
// holds a picture of more than 1024 pixels for each of its bytes. Codecs with
// arithmetic coding (H.264, HEVC, VP9, AV1) can spend less than a bit on a
// block and are left out.
constexpr AVCodecID kWholeBitCodecs[] = {
    AV_CODEC_ID_MPEG1VIDEO, AV_CODEC_ID_MPEG2VIDEO, AV_CODEC_ID_MPEG4,     AV_CODEC_ID_H261,
    AV_CODEC_ID_H263,       AV_CODEC_ID_H263P,      AV_CODEC_ID_H263I,     AV_CODEC_ID_FLV1,
    AV_CODEC_ID_MSMPEG4V1,  AV_CODEC_ID_MSMPEG4V2,  AV_CODEC_ID_MSMPEG4V3, AV_CODEC_ID_WMV1,
    AV_CODEC_ID_WMV2,       AV_CODEC_ID_MJPEG,      AV_CODEC_ID_RAWVIDEO,
};
constexpr std::int64_t kMostPixelsPerByte = 1024;

bool CodesWholeBits(AVCodecID codec) {
  for (const AVCodecID listed : kWholeBitCodecs) {
    if (listed == codec) return true;
  }
  return false;
}

std::string SizeText(std::int64_t width, std::int64_t height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

}  // namespace

bool FrameSizeAllowed(std::int64_t width, std::int64_t height) {
  return width <= kMaxFrameSide && height <= kMaxFrameSide && width * height <= kMaxFramePixels;
}

void CheckClaimedFrameSizes(AVFormatContext* format) {
  const std::int64_t file_bytes = format->pb != nullptr ? avio_size(format->pb) : 0;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    AVStream* stream = format->streams[i];
    const AVCodecParameters* codec = stream->codecpar;
    if (codec->codec_type != AVMEDIA_TYPE_VIDEO) continue;
    const std::int64_t width = codec->width;
    const std::int64_t height = codec->height;
    const std::string claim = "The movie claims pictures of " + SizeText(width, height) + " pixels";
    if (!FrameSizeAllowed(width, height)) {
      throw FrameSizeRefused(claim + ", more than " + std::to_string(kMaxFrameSide) + " a side or 8192x8192 in all");
    }
    const AVRational aspect = av_guess_sample_aspect_ratio(format, stream, nullptr);
    const std::int64_t shown_width = aspect.num > 0 && aspect.den > 0 ? av_rescale(width, aspect.num, aspect.den) : width;
    if (!FrameSizeAllowed(shown_width, height)) {
      throw FrameSizeRefused(claim + " shown at " + SizeText(shown_width, height) + ", more than " +
                             std::to_string(kMaxFrameSide) + " a side or 8192x8192 in all");
    }
    if (file_bytes > 0 && CodesWholeBits(codec->codec_id) && width * height > file_bytes * kMostPixelsPerByte) {
      throw FrameSizeRefused(claim + ", more than a file of " + std::to_string(file_bytes) + " bytes can hold");
    }
  }
}

}  // namespace kesta
