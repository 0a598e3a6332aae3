/*
 * Turns a demuxed FFmpeg stream into a DirectShow-style media type and answers the related
 * questions of codec name, picture turn, shown size and length. MediaTypeOf picks a builder by
 * stream kind; the video and audio builders fill a header struct, flatten it into the format block
 * and take the subtype from the same code the header carries. Those codes come from
 * VideoCompressionCode and AudioFormatTag, which CodecNameOf also asks, so a name is judged by the
 * very code the media type shows. Nothing is kept between calls: each answer is worked out afresh
 * from the stream's fields.
 */
#include "media/StreamMapping.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <utility>

extern "C" {
#include <libavcodec/codec_desc.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libavutil/display.h>
}

#include "core/Rounding.h"
#include "media/FourCC.h"
#include "media/ModernCodecs.h"

namespace kesta {
namespace {

// Writes the low byte first whatever the host's byte order, so 0x00000102 is stored as 02 01 00
// 00.
void AppendUInt32(std::vector<std::uint8_t>& block, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) block.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The match is exact, so a code that differs only in letter case counts as unknown unless it is
// listed too.
bool IsFourCCKey(std::uint32_t code) {
  const auto names = FourCCNames();
  return std::any_of(names.begin(), names.end(), [code](const FourCCName& name) { return name.code == code; });
}

// FFmpeg expects a list of tables ended by a null pointer, hence the array of two. The result is 0
// when the table has no entry for the codec.
std::uint32_t TagOf(const AVCodecTag* table, AVCodecID codec_id) {
  const AVCodecTag* const tables[] = {table, nullptr};
  return av_codec_get_tag(tables, codec_id);
}

// Four characters from blank to tilde: a code, not a container's own codec number.
bool IsPrintableCode(std::uint32_t code) {
  // The first character sits in the low byte. "avc1" passes, while a small number such as 0x0002
  // fails at its second byte, which is 0.
  for (int shift = 0; shift < 32; shift += 8) {
    const auto byte = static_cast<std::uint8_t>(code >> shift);
    if (byte < 0x20 || byte > 0x7E) return false;
  }
  return true;
}

// Codecs FFmpeg files under a wave tag registered for another format (0x0038,
// for one, is Natural MicroSystems' ADPCM, not AMR-NB).
constexpr AVCodecID kTaggedAsAnotherFormat[] = {
    AV_CODEC_ID_AMR_NB, AV_CODEC_ID_ADPCM_IMA_DK3, AV_CODEC_ID_ADPCM_IMA_DK4, AV_CODEC_ID_ADPCM_ZORK, AV_CODEC_ID_DFPWM,
};

// True when the tag's name can be shown as the stream's codec: the tag exists, the name table
// knows it, and the codec is not one whose tag belongs to another format.
bool WaveTagNames(const AVStream* stream) {
  const std::uint16_t tag = AudioFormatTag(stream);
  return tag != 0 && HasWaveFormatName(tag) &&
         std::ranges::find(kTaggedAsAnotherFormat, stream->codecpar->codec_id) == std::end(kTaggedAsAnotherFormat);
}

// Wave tags of formats that FFmpeg's wave table lacks or files under another format.
constexpr std::pair<AVCodecID, std::uint16_t> kOwnWaveTags[] = {
    {AV_CODEC_ID_OPUS, 0x704F},  // the registered tags of Opus and ALAC
    {AV_CODEC_ID_ALAC, 0x6C61},
    {AV_CODEC_ID_EAC3, kWaveTagEAC3},
    {AV_CODEC_ID_TRUEHD, kWaveTagTrueHD},
};

BITMAPINFOHEADER BitmapHeaderOf(const AVStream* stream) {
  const AVCodecParameters* codec = stream->codecpar;
  BITMAPINFOHEADER header;
  header.biWidth = codec->width;
  header.biHeight = codec->height;
  // An unknown pixel format has no descriptor; the bit count then keeps the header's default. For
  // yuv420p it is 12, the average over the subsampled planes.
  if (const AVPixFmtDescriptor* pixels = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(codec->format))) {
    header.biBitCount = static_cast<std::uint16_t>(av_get_bits_per_pixel(pixels));
  }
  header.biCompression = VideoCompressionCode(stream);
  return header;
}

bool IsPositive(AVRational rate) { return rate.num > 0 && rate.den > 0; }

// The stream's average rate; where the container keeps none (Ogg, some
// Matroska and FLV files), the base rate FFmpeg found in the frames'
// timestamps, else the frame count over the stream's duration.
AVRational FrameRateOf(const AVStream* stream) {
  if (IsPositive(stream->avg_frame_rate)) return stream->avg_frame_rate;
  if (IsPositive(stream->r_frame_rate)) return stream->r_frame_rate;
  // A frame count of 0 means the container states none. 250 frames over 10000 ticks of 1/1000 s
  // give 250 / 10 = 25 frames per second.
  if (stream->nb_frames > 0 && stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
    return av_d2q(static_cast<double>(stream->nb_frames) / (stream->duration * av_q2d(stream->time_base)), 1000000);
  }
  return AVRational{0, 1};
}

std::int64_t AvgTimePerFrameOf(const AVStream* stream, std::optional<MovieRate> known) {
  // A known rate with a zero or negative part is ignored, as if none were given.
  const AVRational rate = known && known->num > 0 && known->den > 0 ? AVRational{known->num, known->den} : FrameRateOf(stream);
  if (!IsPositive(rate)) return 0;
  // The unit is 100 ns: 25/1 gives 400000, and 30000/1001 gives 333666.67 before rounding. Without
  // a usable rate the field is 0.
  return Round(10000000.0 * rate.den / rate.num);
}

TAMMediaType VideoType(const AVStream* stream, std::optional<MovieRate> rate) {
  const AVCodecParameters* codec = stream->codecpar;
  TAMMediaType type;
  type.majortype = MEDIATYPE_Video;
  // BitmapHeaderOf asks the same function, so the subtype and biCompression agree.
  const std::uint32_t compression = VideoCompressionCode(stream);
  type.subtype = FourCCGUID(compression);

  const std::uint32_t bit_rate = static_cast<std::uint32_t>(codec->bit_rate);
  const std::uint32_t sequence_size = static_cast<std::uint32_t>(codec->extradata_size);
  // Goes last in a block, after the field that holds its length; without extradata it adds
  // nothing.
  const auto append_sequence_header = [&](std::vector<std::uint8_t>& block) {
    block.insert(block.end(), codec->extradata, codec->extradata + sequence_size);
  };
  if (codec->codec_id == AV_CODEC_ID_MPEG2VIDEO) {
    VIDEOINFOHEADER2 header;
    header.dwBitRate = bit_rate;
    header.AvgTimePerFrame = AvgTimePerFrameOf(stream, rate);
    header.bmiHeader = BitmapHeaderOf(stream);
    type.formattype = FORMAT_MPEG2Video;
    // The assignment replaces the whole block, so the appended fields must follow it. Their order
    // is the layout of MPEG2VIDEOINFO: five fields of four bytes, then the sequence header itself.
    type.Format = FormatBlock(header);
    AppendUInt32(type.Format, 0);  // start time code
    AppendUInt32(type.Format, sequence_size);
    AppendUInt32(type.Format, static_cast<std::uint32_t>(codec->profile));
    AppendUInt32(type.Format, static_cast<std::uint32_t>(codec->level));
    AppendUInt32(type.Format, 0);  // flags
    append_sequence_header(type.Format);
    return type;
  }

  VIDEOINFOHEADER header;
  header.dwBitRate = bit_rate;
  header.AvgTimePerFrame = AvgTimePerFrameOf(stream, rate);
  header.bmiHeader = BitmapHeaderOf(stream);
  type.Format = FormatBlock(header);
  if (codec->codec_id == AV_CODEC_ID_MPEG1VIDEO) {
    type.formattype = FORMAT_MPEGVideo;
    AppendUInt32(type.Format, 0);  // start time code
    AppendUInt32(type.Format, sequence_size);
    append_sequence_header(type.Format);
  } else {
    // The extradata of other codecs is left out; their block is the bare header.
    type.formattype = FORMAT_VideoInfo;
  }
  return type;
}

TAMMediaType AudioType(const AVStream* stream) {
  const AVCodecParameters* codec = stream->codecpar;
  WAVEFORMATEX wave;
  wave.wFormatTag = AudioFormatTag(stream);
  wave.nChannels = static_cast<std::uint16_t>(codec->ch_layout.nb_channels);
  wave.nSamplesPerSec = static_cast<std::uint32_t>(codec->sample_rate);
  // FFmpeg counts bits per second, the header bytes: 128000 becomes 16000.
  wave.nAvgBytesPerSec = static_cast<std::uint32_t>(codec->bit_rate / 8);
  wave.nBlockAlign = static_cast<std::uint16_t>(codec->block_align);
  wave.wBitsPerSample = static_cast<std::uint16_t>(codec->bits_per_coded_sample);
  TAMMediaType type;
  type.majortype = MEDIATYPE_Audio;
  type.subtype = FourCCGUID(wave.wFormatTag);
  type.formattype = FORMAT_WaveFormatEx;
  type.Format = FormatBlock(wave);
  return type;
}

// For streams described by their major type alone; subtype and format block stay at their
// defaults.
TAMMediaType TypeWithoutFormat(const GUID& major) {
  TAMMediaType type;
  type.majortype = major;
  type.formattype = FORMAT_None;
  return type;
}

}  // namespace

bool IsImageDemuxer(const AVFormatContext* format) {
  const std::string_view name = format->iformat->name;
  // Catches the single-format demuxers such as "png_pipe"; "image2pipe" has no underscore and
  // needs its own test.
  return name == "image2" || name == "image2pipe" || (name.size() > 5 && name.substr(name.size() - 5) == "_pipe");
}

namespace {

// Whether FFmpeg's tables give a tag to another codec only: an MP4's "mp4v"
// entry holds MPEG-1 and MPEG-2 video too, told apart by its object type.
bool TagOfAnotherCodec(std::uint32_t tag, AVCodecID codec_id) {
  const AVCodecTag* const riff[] = {avformat_get_riff_video_tags(), nullptr};
  const AVCodecTag* const iso[] = {avformat_get_mov_video_tags(), nullptr};
  const AVCodecID in_riff = av_codec_get_id(riff, tag);
  const AVCodecID in_iso = av_codec_get_id(iso, tag);
  // One table that gives the tag to this codec is enough, even if the other disagrees. A tag found
  // in neither table is not held against the stream.
  if (in_riff == codec_id || in_iso == codec_id) return false;
  return in_riff != AV_CODEC_ID_NONE || in_iso != AV_CODEC_ID_NONE;
}

}  // namespace

std::uint32_t VideoCompressionCode(const AVStream* stream) {
  const AVCodecParameters* codec = stream->codecpar;
  // A tag that belongs to another codec is treated as absent, so the steps below look for a better
  // one.
  const std::uint32_t container_tag = TagOfAnotherCodec(codec->codec_tag, codec->codec_id) ? 0 : codec->codec_tag;
  if (IsFourCCKey(container_tag)) return container_tag;
  const std::uint32_t riff_tag = TagOf(avformat_get_riff_video_tags(), codec->codec_id);
  if (IsFourCCKey(riff_tag)) return riff_tag;
  // 0 names uncompressed pictures, so a compressed stream takes any code it has.
  if (codec->codec_id == AV_CODEC_ID_RAWVIDEO) return container_tag;
  // Reached when the classic names list neither tag. A container's own number, such as the stream
  // type 0x1B of a transport stream, fails this test and gives way to the table tags.
  if (IsPrintableCode(container_tag)) return container_tag;
  if (riff_tag != 0) return riff_tag;
  if (const std::uint32_t iso_tag = TagOf(avformat_get_mov_video_tags(), codec->codec_id)) return iso_tag;
  return container_tag;
}

std::uint16_t AudioFormatTag(const AVStream* stream) {
  const AVCodecParameters* codec = stream->codecpar;
  // Containers of the wave family keep a wave tag; others keep a code of their own or none.
  const AVCodecTag* const riff_audio[] = {avformat_get_riff_audio_tags(), nullptr};
  // The tag must lie in 16 bits and map back to this very codec. MP4's "mp4a" is 0x6134706D, far
  // above 0xFFFF, so such a stream gets its tag from the codec below.
  if (codec->codec_tag > 0 && codec->codec_tag <= 0xFFFF && av_codec_get_id(riff_audio, codec->codec_tag) == codec->codec_id) {
    return static_cast<std::uint16_t>(codec->codec_tag);
  }
  // Asked before FFmpeg's table, whose answer for these codecs would be missing or another
  // format's tag.
  for (const auto& [codec_id, tag] : kOwnWaveTags) {
    if (codec->codec_id == codec_id) return tag;
  }
  return static_cast<std::uint16_t>(TagOf(avformat_get_riff_audio_tags(), codec->codec_id));
}

TAMMediaType MediaTypeOf(const AVStream* stream, std::optional<MovieRate> rate) {
  switch (stream->codecpar->codec_type) {
    case AVMEDIA_TYPE_VIDEO:
      return VideoType(stream, rate);
    case AVMEDIA_TYPE_AUDIO:
      return AudioType(stream);
    case AVMEDIA_TYPE_SUBTITLE:
      return TypeWithoutFormat(MEDIATYPE_Text);
    case AVMEDIA_TYPE_DATA:
      return TypeWithoutFormat(MEDIATYPE_Stream);
    case AVMEDIA_TYPE_ATTACHMENT:
      return TypeWithoutFormat(MEDIATYPE_File);
    default:
      return TypeWithoutFormat(GUID_NULL);
  }
}

std::string CodecNameOf(const AVStream* stream) {
  const AVCodecParameters* codec = stream->codecpar;
  // Stays true for streams that are neither video nor audio, so their name comes back empty.
  bool tables_name_it = true;
  if (codec->codec_type == AVMEDIA_TYPE_VIDEO) tables_name_it = HasFourCCName(VideoCompressionCode(stream));
  if (codec->codec_type == AVMEDIA_TYPE_AUDIO) tables_name_it = WaveTagNames(stream);
  if (tables_name_it) return {};
  const AVCodecDescriptor* descriptor = avcodec_descriptor_get(codec->codec_id);
  if (descriptor == nullptr) return {};
  return descriptor->long_name != nullptr ? descriptor->long_name : descriptor->name;
}

PictureTurn TurnOf(const AVStream* stream) {
  const std::uint8_t* data = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
  if (data == nullptr) return PictureTurn{};
  std::array<std::int32_t, 9> matrix{};
  // Copied because the side data is a plain byte array, with no promise of alignment for 32-bit
  // reads.
  std::memcpy(matrix.data(), data, sizeof matrix);
  return TurnOfDisplayMatrix(matrix);
}

std::optional<PictureSize> DisplaySizeOf(AVFormatContext* format, AVStream* stream) {
  const AVCodecParameters* codec = stream->codecpar;
  if (codec->codec_type != AVMEDIA_TYPE_VIDEO || codec->width <= 0 || codec->height <= 0) return std::nullopt;
  PictureSize size{codec->width, codec->height};
  const AVRational aspect = av_guess_sample_aspect_ratio(format, stream, nullptr);
  if (aspect.num > 0 && aspect.den > 0) {
    // Only the width is stretched: 720x576 with an aspect of 16:15 is shown as 768x576. At least
    // one pixel remains, however extreme the aspect.
    size.Width = static_cast<std::int32_t>(std::max<std::int64_t>(1, Round(codec->width * av_q2d(aspect))));
  }
  // Comes after the stretch because the aspect belongs to the stored width; the example above,
  // turned by a quarter, becomes 576x768.
  if (TurnOf(stream).SwapsSides()) std::swap(size.Width, size.Height);
  return size;
}

std::optional<double> StreamLengthOf(const AVFormatContext* format, const AVStream* stream) {
  // Tested first, since an image demuxer may state a duration for its picture, which would
  // otherwise be returned.
  if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && IsImageDemuxer(format)) return 0.0;
  // A duration of 0 counts as unknown. The stream counts in its own time base, so 900000 ticks of
  // 1/90000 s are 10 s; the container's duration below is in microseconds.
  if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) return stream->duration * av_q2d(stream->time_base);
  if (format->duration != AV_NOPTS_VALUE && format->duration > 0) return static_cast<double>(format->duration) / AV_TIME_BASE;
  return std::nullopt;
}

}  // namespace kesta
