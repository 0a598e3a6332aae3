#include "media/StreamDescription.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <span>
#include <string_view>

#include "core/Format.h"
#include "core/Rounding.h"
#include "media/FourCC.h"

namespace kesta {
namespace {

struct GuidName {
  GUID guid;
  std::string_view name;
};

constexpr GuidName kMajorTypeNames[] = {
    {MEDIATYPE_AnalogAudio, "AnalogAudio"},
    {MEDIATYPE_AnalogVideo, "Analogvideo"},
    {MEDIATYPE_Audio, "Audio"},
    {MEDIATYPE_AUXLine21Data, "AUXLine21Data"},
    {MEDIATYPE_File, "File"},
    {MEDIATYPE_Interleaved, "Interleaved"},
    {MEDIATYPE_LMRT, "LMRT"},
    {MEDIATYPE_Midi, "Midi"},
    {MEDIATYPE_MPEG2_PES, "MPEG2_PES"},
    {MEDIATYPE_ScriptCommand, "ScriptCommand"},
    {MEDIATYPE_Stream, "Stream"},
    {MEDIATYPE_Text, "Text"},
    {MEDIATYPE_Timecode, "Timecode"},
    {MEDIATYPE_URL_STREAM, "URL_STREAM"},
    {MEDIATYPE_Video, "Video"},
};

// Format types whose block is not read: the stream is described by the type's name.
constexpr GuidName kNamedFormatTypes[] = {
    {FORMAT_DvInfo, "DvInfo"},
    {FORMAT_MPEGStreams, "MPEGStreams"},
    {FORMAT_DolbyAC3, "DolbyAC3"},
    {FORMAT_MPEG2Audio, "MPEG2Audio"},
    {FORMAT_DVD_LPCMAudio, "DVD_LPCMAudio"},
};

std::string_view NameOf(std::span<const GuidName> table, const GUID& guid) {
  const auto found = std::ranges::find(table, guid, &GuidName::guid);
  return found != table.end() ? found->name : "Unknown";
}

// The frame rate of one frame lasting avgTimePerFrame units of 100 ns; 0 when the
// header gives no duration.
double RateOf(std::int64_t avgTimePerFrame) {
  return avgTimePerFrame > 0 ? 10000000.0 / static_cast<double>(avgTimePerFrame) : 0.0;
}

// The rate as RateText shows it, read back, so that the rate the user sees and
// the rate the program uses are the same number.
double ShownRate(double rate) {
  std::string text = RateText(rate);
  std::ranges::replace(text, DecimalSeparator(), '.');
  double shown = 0;
  std::from_chars(text.data(), text.data() + text.size(), shown);
  return shown;
}

std::string FixedText(double value) { return FormatText("%.0f", {value}); }

// Size, rate and bit depth of a video header, whichever of the two layouts holds them.
struct VideoValues {
  BITMAPINFOHEADER bitmap;
  double rate = 0;
};

template <typename Header>
std::optional<VideoValues> VideoValuesOf(const std::optional<Header>& header) {
  if (!header) return std::nullopt;
  return VideoValues{header->bmiHeader, RateOf(header->AvgTimePerFrame)};
}

void TakeFrameFacts(const VideoValues& video, StreamFacts& facts) {
  facts.Width = video.bitmap.biWidth;
  facts.Height = video.bitmap.biHeight;
  facts.FrameRate = ShownRate(video.rate);
}

// The codec's name: the one the caller gives, else the table's name of the code.
std::string CodecName(const VideoValues& video, std::string_view codec_name) {
  return codec_name.empty() ? FourCCDescription(video.bitmap.biCompression) : std::string(codec_name);
}

void WriteVideoFacts(const VideoValues& video, double len, std::string_view codec_name, StreamFacts& facts) {
  TakeFrameFacts(video, facts);
  facts.CodecText = CodecName(video, codec_name);
  facts.FrameCountText = FixedText(video.rate * len);
}

std::string DescribeVideoInfo(const VideoValues& video, double len, std::string_view codec_name, StreamFacts& facts) {
  WriteVideoFacts(video, len, codec_name, facts);
  return FormatText("%d x %d, %d Bits, %d frame(s), %s Frames/Sec, %s,",
                    {video.bitmap.biWidth, video.bitmap.biHeight, video.bitmap.biBitCount,
                     Round(video.rate * len), RateText(video.rate), facts.CodecText});
}

// "640 x 480, 24 Bits, 1500 Frames, 25 Frames/Sec, <codec>": the VIDEOINFOHEADER2
// form, which MPEG-1 and MPEG-2 blocks take as well.
std::string DescribeVideoInfo2(const VideoValues& video, double len, std::string_view codec_name, StreamFacts& facts) {
  WriteVideoFacts(video, len, codec_name, facts);
  return FormatText("%d x %d, %d Bits, %s Frames, %s Frames/Sec, %s",
                    {video.bitmap.biWidth, video.bitmap.biHeight, video.bitmap.biBitCount, facts.FrameCountText,
                     RateText(video.rate), facts.CodecText});
}

std::string DescribeWave(const WAVEFORMATEX& wave, std::string_view codec_name, StreamFacts& facts) {
  // Bits per second are counted in 32 bits like the stored byte rate (a byte
  // rate above 536870911 wraps; no real audio stream comes near it).
  const std::uint32_t bits = wave.nAvgBytesPerSec * 8u;
  facts.AudioFormatText = codec_name.empty() ? WaveFormatName(wave.wFormatTag) : std::string(codec_name);
  // A stream that states no bit rate (FLAC or AAC in Matroska) has none to show, not 0.
  facts.AudioBitRateText = bits != 0 ? RateText(bits / 1000.0) : "";
  facts.SampleRateText = RateText(wave.nSamplesPerSec / 1000.0);
  facts.ChannelsText = ChannelCountText(wave.nChannels);
  const std::string bit_rate = bits != 0 ? facts.AudioBitRateText + " kBit/s, " : "";
  return FormatText("%s, %s%s kHz, %s", {facts.AudioFormatText, bit_rate, facts.SampleRateText, facts.ChannelsText});
}

// The part after " format - ". Blocks too short for their structure (including
// none at all) add nothing.
std::string DescribeFormat(const TAMMediaType& mt, double len, std::string_view codec_name, StreamFacts& facts) {
  const std::span<const std::uint8_t> block = mt.Format;
  if (mt.formattype == FORMAT_VideoInfo) {
    const auto video = VideoValuesOf(ReadVideoInfoHeader(block));
    return video ? DescribeVideoInfo(*video, len, codec_name, facts) : "";
  }
  if (mt.formattype == FORMAT_VideoInfo2 || mt.formattype == FORMAT_MPEG2Video) {
    const auto video = VideoValuesOf(ReadVideoInfoHeader2(block));
    return video ? DescribeVideoInfo2(*video, len, codec_name, facts) : "";
  }
  if (mt.formattype == FORMAT_MPEGVideo) {
    const auto video = VideoValuesOf(ReadVideoInfoHeader(block));
    return video ? DescribeVideoInfo2(*video, len, codec_name, facts) : "";
  }
  if (mt.formattype == FORMAT_WaveFormatEx) {
    const auto wave = ReadWaveFormatEx(block);
    return wave ? DescribeWave(*wave, codec_name, facts) : "";
  }
  facts.AudioFormatText = NameOf(kNamedFormatTypes, mt.formattype);
  return facts.AudioFormatText;
}

}  // namespace

std::string MajorTypeName(const GUID& majortype) { return std::string(NameOf(kMajorTypeNames, majortype)); }

std::string RateText(double x) { return FormatText(x == std::trunc(x) ? "%.0f" : "%.3f", {x}); }

std::string ChannelCountText(int channels) {
  if (channels == 1) return "Mono";
  if (channels == 2) return "Stereo";
  return std::to_string(channels) + " Channels";
}

std::string DescribeMediaType(const TAMMediaType& mt, double len, StreamFacts& facts, std::string_view codec_name) {
  return MajorTypeName(mt.majortype) + " format - " + DescribeFormat(mt, len, codec_name, facts);
}

}  // namespace kesta
