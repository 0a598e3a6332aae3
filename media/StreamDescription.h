#pragma once

#include <cstdint>
#include <string>

#include "media/MediaType.h"

namespace kesta {

// The facts the media types of a file's streams give. The analysis keeps one
// record for all streams of a file and passes it to DescribeMediaType stream by
// stream: each stream writes only the facts its format carries, so a video
// stream followed by an audio stream leaves the video's frame size and rate.
struct StreamFacts {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  double FrameRate = 0;  // the measured rate as RateText prints it
  std::string CodecText;
  std::string FrameCountText;
  std::string AudioFormatText;  // or the name of a format type that has no block to read
  std::string AudioBitRateText;
  std::string SampleRateText;
  std::string ChannelsText;

  friend bool operator==(const StreamFacts&, const StreamFacts&) = default;
};

// The one-line description of a stream ("Video format - 640 x 480, 24 Bits, ...",
// "Audio format - PCM, 1411.200 kBit/s, 44.100 kHz, Stereo"), updating facts
// from its format block. len is the movie's length in seconds. A format block
// that is empty or too short for its structure adds nothing and changes no fact.
std::string DescribeMediaType(const TAMMediaType& mt, double len, StreamFacts& facts);

// x with no decimals when it is a whole number, else with three ("25", "44.100"),
// in the user's decimal separator.
std::string RateText(double x);

// "Mono", "Stereo", else the count followed by " Channels".
std::string ChannelCountText(int channels);

// The name of a major type ("Video", "Audio", "Interleaved", ...), "Unknown"
// for any other.
std::string MajorTypeName(const GUID& majortype);

}  // namespace kesta
