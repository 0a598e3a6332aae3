#include "media/FrameSizeLimits.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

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

std::uint32_t BigEndian(const std::uint8_t* bytes, int count) {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | bytes[i];
  return value;
}

// The size a PNG file's header claims: the IHDR chunk right after the signature.
std::optional<std::pair<std::int64_t, std::int64_t>> PngClaim(std::span<const std::uint8_t> head) {
  constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (head.size() < 24 || !std::equal(std::begin(kSignature), std::end(kSignature), head.begin()) ||
      std::memcmp(head.data() + 12, "IHDR", 4) != 0) {
    return std::nullopt;
  }
  return std::pair<std::int64_t, std::int64_t>{BigEndian(head.data() + 16, 4), BigEndian(head.data() + 20, 4)};
}

// The size a JPEG file's first frame header (SOF0 to SOF15, not DHT, JPG or DAC) claims.
std::optional<std::pair<std::int64_t, std::int64_t>> JpegClaim(std::span<const std::uint8_t> head) {
  if (head.size() < 4 || head[0] != 0xFF || head[1] != 0xD8) return std::nullopt;
  std::size_t at = 2;
  while (at + 4 <= head.size() && head[at] == 0xFF) {
    const std::uint8_t marker = head[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    const std::size_t length = BigEndian(head.data() + at + 2, 2);
    const bool frame_header = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame_header) {
      if (at + 9 > head.size()) return std::nullopt;
      return std::pair<std::int64_t, std::int64_t>{BigEndian(head.data() + at + 7, 2), BigEndian(head.data() + at + 5, 2)};
    }
    if (marker == 0xDA || length < 2) return std::nullopt;  // the pictures begin without a frame header
    at += 2 + length;
  }
  return std::nullopt;
}

// What a picture file's own header claims, for a PNG or JPEG stream whose size
// FFmpeg left unknown (its trial decoding refused the size). Reads the first
// bytes of the file and returns the reading position where it was.
std::optional<std::pair<std::int64_t, std::int64_t>> HeaderClaim(AVFormatContext* format, AVCodecID codec) {
  if ((codec != AV_CODEC_ID_PNG && codec != AV_CODEC_ID_MJPEG) || format->pb == nullptr) return std::nullopt;
  constexpr int kHeadBytes = 64 * 1024;
  std::vector<std::uint8_t> head(kHeadBytes);
  const std::int64_t position = avio_tell(format->pb);
  if (avio_seek(format->pb, 0, SEEK_SET) < 0) return std::nullopt;
  const int read = avio_read(format->pb, head.data(), kHeadBytes);
  avio_seek(format->pb, position, SEEK_SET);
  head.resize(static_cast<std::size_t>(std::max(0, read)));
  return codec == AV_CODEC_ID_PNG ? PngClaim(head) : JpegClaim(head);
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
    std::int64_t width = codec->width;
    std::int64_t height = codec->height;
    if (width == 0 && height == 0) {
      if (const auto claim = HeaderClaim(format, codec->codec_id)) std::tie(width, height) = *claim;
    }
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
