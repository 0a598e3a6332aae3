#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "media/MediaDetector.h"
#include "media/MediaType.h"

namespace kesta {

// What one audio stream of a movie is, as the facts header lists it.
struct AudioStreamFacts {
  std::string FormatText;    // as AudioFormatText
  std::string ChannelsText;  // as ChannelsText
  std::string Language;      // the container's language code; empty when it names none

  friend bool operator==(const AudioStreamFacts&, const AudioStreamFacts&) = default;
};

// The one record of a movie's facts: what the media types of its streams give
// and the texts the index page, the reports and the windows show. The video
// facts are those of the main video stream (the one captured), the audio facts
// those of the first audio stream; DescribeMediaType writes only the facts a
// stream's format carries. Texts stay empty where the movie has no matching stream.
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
  // Set by the analysis from the movie's length and the values above.
  std::string LengthText;
  std::string FrameSizeText;
  std::string FrameRateText;
  // The main video stream's own rate and its number of frames at that rate
  // (FrameCount of the file information counts at the nominal 30 a second).
  MovieRate MovieFrameRate{0, 1, false};
  std::int64_t MovieFrameCount = 0;
  // Every audio stream in the container's order.
  std::vector<AudioStreamFacts> AudioStreams;

  friend bool operator==(const StreamFacts&, const StreamFacts&) = default;
};

// Calls visit(name, text) for each text of the record, in the order reports list them.
template <typename Visit>
void ForEachFactText(const StreamFacts& facts, Visit visit) {
  visit("FrameSizeText", facts.FrameSizeText);
  visit("LengthText", facts.LengthText);
  visit("FrameCountText", facts.FrameCountText);
  visit("FrameRateText", facts.FrameRateText);
  visit("CodecText", facts.CodecText);
  visit("AudioFormatText", facts.AudioFormatText);
  visit("AudioBitRateText", facts.AudioBitRateText);
  visit("SampleRateText", facts.SampleRateText);
  visit("ChannelsText", facts.ChannelsText);
}

// The one-line description of a stream ("Video format - 640 x 480, 24 Bits, ...",
// "Audio format - PCM, 1411.200 kBit/s, 44.100 kHz, Stereo"), updating facts
// from its format block. len is the movie's length in seconds. codec_name,
// when given, names the codec in place of the tables' name of the block's code
// (see TMediaDetector::StreamCodecName). A format block that is empty or too
// short for its structure adds nothing and changes no fact. A stream that
// states no bit rate leaves AudioBitRateText empty and the description without one.
std::string DescribeMediaType(const TAMMediaType& mt, double len, StreamFacts& facts,
                              std::string_view codec_name = {});

// x with no decimals when it is a whole number, else with three ("25", "44.100"),
// in the user's decimal separator.
std::string RateText(double x);

// "Mono", "Stereo", else the count followed by " Channels".
std::string ChannelCountText(int channels);

// The name of a major type ("Video", "Audio", "Interleaved", ...), "Unknown"
// for any other.
std::string MajorTypeName(const GUID& majortype);

}  // namespace kesta
