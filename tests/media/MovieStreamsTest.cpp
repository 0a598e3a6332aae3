// Movies of several video streams, covers stored as streams, and codecs the
// tables do not know: the facts, the shown size, the rate and every capture
// come from the one stream a player shows, and every stream has a name.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "support/CommandOutput.h"
#include "support/MovieFolder.h"
#include "core/Format.h"
#include "media/FFmpegPtr.h"
#include "media/FileSource.h"

namespace kesta {
namespace {

namespace fs = std::filesystem;
using testing::MovieFolder;

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Runs an ffmpeg command line on the shared movie folder's files; the file made is `made`.
fs::path Ffmpeg(const std::string& arguments, const std::string& made) {
  const fs::path file = MovieFolder::Shared().Path() / made;
  if (!fs::exists(file)) testing::CommandOutput("ffmpeg -nostdin -v error -y " + arguments + " " + Quoted(file));
  return file;
}

// Numbered frames without sound, the H.264 of MP4 at its own size and rate.
fs::path Numbered(std::int32_t width, std::int32_t height, std::int32_t rate) {
  TestMovieOptions options = TestMoviePreset("mp4");
  options.width = width;
  options.height = height;
  options.rate_numerator = rate;
  options.frame_count = 2 * rate;
  options.audio_codec.clear();
  return MovieFolder::Shared().Movie("numbered_" + std::to_string(width) + "_" + std::to_string(rate), options);
}

// One picture of a still-image codec, as a picture file.
fs::path Picture(const std::string& extension) {
  return Ffmpeg("-f lavfi -i color=red:size=200x200 -frames:v 1", "cover." + extension);
}

// What ffprobe says of the video stream number `nth` (from 0) of a file.
struct ProbedStream {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::string rate;
};

ProbedStream Probe(const fs::path& movie, int nth) {
  std::istringstream fields(testing::CommandOutput(
      "ffprobe -v error -select_streams v:" + std::to_string(nth) +
      " -show_entries stream=width,height,r_frame_rate -of default=nw=1:nk=1 " + Quoted(movie)));
  ProbedStream probed;
  fields >> probed.width >> probed.height >> probed.rate;
  return probed;
}

// The video stream FFmpeg's player shows: av_find_best_stream, counted among the video streams.
int PlayersChoice(const fs::path& movie) {
  AVFormatContext* raw = nullptr;
  if (avformat_open_input(&raw, movie.c_str(), nullptr, nullptr) < 0) return -1;
  FormatContextPtr format(raw);
  avformat_find_stream_info(format.get(), nullptr);
  const int best = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  int nth = 0;
  for (int i = 0; i < best; ++i) nth += format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO ? 1 : 0;
  return best < 0 ? -1 : nth;
}

std::string TwoDecimals(const std::string& fraction) {
  const std::size_t slash = fraction.find('/');
  return FormatText("%2.2f", {std::stod(fraction.substr(0, slash)) / std::stod(fraction.substr(slash + 1))});
}

TEST(MovieStreamsTest, FactsAndCapturesComeFromTheStreamShown) {
  SetDecimalSeparator('.');
  // The small stream runs at 30 frames a second, the large at 10: a capture's
  // frame number tells which stream it came from.
  const fs::path small = Numbered(320, 180, 30);
  const fs::path large = Numbered(1280, 720, 10);
  const std::string both = "-i " + Quoted(small) + " -i " + Quoted(large) + " -map 0 -map 1 -c copy";
  const struct {
    fs::path movie;
    int shown;  // the video stream shown, from 0; -1: as FFmpeg's player chooses
    const char* kinds;
    // Matroska counts its length from 0, and the remux behind a cover starts
    // the movie 67 ms in: the length from the pictures is the timeline's part.
    bool length_is_the_pictures = true;
  } cases[] = {
      // Both default, no bit rates in Matroska: the first; MP4 states bit rates: the larger.
      {Ffmpeg(both, "two streams.mkv"), -1, "VV"},
      {Ffmpeg(both, "two streams.mp4"), -1, "VV"},
      {Ffmpeg("-i " + Quoted(large) + " -i " + Quoted(small) +
                  " -map 0 -map 1 -c copy -disposition:v:0 0 -disposition:v:1 default",
              "default second.mkv"),
       1, "VV"},
      // A cover stored as a one-picture stream before the movie (no attached-picture flag).
      {Ffmpeg("-i " + Quoted(Picture("png")) + " -i " + Quoted(small) + " -map 0 -map 1 -c copy", "png cover.mkv"), 1,
       "V", false},
      {Ffmpeg("-i " + Quoted(Picture("jpg")) + " -i " + Quoted(small) + " -map 0 -map 1 -c copy", "jpeg cover.mkv"), 1,
       "V"},
      {Ffmpeg("-i " + Quoted(small) + " -i " + Quoted(Picture("png")) + " -map 0 -map 1 -c copy", "png cover last.mkv"),
       0, "V", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.movie.filename().string());
    ASSERT_TRUE(fs::exists(c.movie)) << "ffmpeg failed";
    const int shown = c.shown >= 0 ? c.shown : PlayersChoice(c.movie);
    const ProbedStream expected = Probe(c.movie, shown);
    ASSERT_GT(expected.width, 0);
    const std::int32_t rate = expected.rate == "30/1" ? 30 : 10;

    TFileSource source;
    source.SetFileName(c.movie);
    EXPECT_EQ(source.FileInfo().StreamKinds(), c.kinds);
    EXPECT_EQ(source.Facts().FrameSizeText, FormatText("%dx%d", {expected.width, expected.height}));
    EXPECT_EQ(source.Facts().FrameRateText, TwoDecimals(expected.rate));
    EXPECT_EQ(source.Facts().CodecText, "H.264");
    EXPECT_EQ(source.FrameWidth(), expected.width);
    EXPECT_EQ(source.FrameHeight(), expected.height);
    EXPECT_EQ(source.Facts().MovieFrameRate.Value(), rate);
    if (c.length_is_the_pictures) {
      EXPECT_EQ(source.Facts().FrameCountText, std::to_string(2 * rate));
      EXPECT_NEAR(source.FileInfo().DurationInSeconds(), 2.0, 0.05);
    }
    for (const std::int64_t frame : {std::int64_t{0}, std::int64_t{rate / 2}, std::int64_t{2 * rate - 1}}) {
      Bitmap32 picture;
      ASSERT_TRUE(source.GetMovieFrameBitmap(picture, frame)) << frame;
      EXPECT_EQ(ReadFrameNumber(picture), frame);
      EXPECT_EQ(picture.Width(), expected.width);
    }
    EXPECT_FALSE(source.LastShownFrame()->past_readable_end);
  }
}

// A picture file is a still picture; the same picture stored beside a song is its cover.
TEST(MovieStreamsTest, APictureAloneIsAPictureAndBesideSoundACover) {
  for (const std::string extension : {"png", "jpg"}) {
    SCOPED_TRACE(extension);
    TFileSource source;
    source.SetFileName(Picture(extension));
    EXPECT_EQ(source.FileInfo().StreamKinds(), "P");
    EXPECT_EQ(source.Facts().FrameSizeText, "200x200");
    Bitmap32 picture;
    EXPECT_TRUE(source.GetFrameBitmap(picture, 0));
    EXPECT_EQ(picture.Width(), 200);
  }
  TFileSource song;
  song.SetFileName(Ffmpeg("-i " + Quoted(Picture("png")) + " -f lavfi -i sine -t 3 -map 0 -map 1 -c:v copy -c:a flac",
                          "song with cover.mkv"));
  EXPECT_EQ(song.FileInfo().StreamKinds(), "A");
  EXPECT_EQ(song.Facts().AudioFormatText, "FLAC");
  EXPECT_NEAR(song.FileInfo().DurationInSeconds(), 3.0, 0.05);
}

// FFmpeg's long name of a stream's codec and its frame count, by ffprobe.
struct ProbedCodec {
  std::string name;
  std::string frames;
};

ProbedCodec ProbeCodec(const fs::path& movie, const std::string& stream) {
  const std::string output = testing::CommandOutput(
      "ffprobe -v error -count_frames -select_streams " + stream +
      " -show_entries stream=codec_long_name,nb_read_frames -of default=nw=1 " + Quoted(movie));
  ProbedCodec probed;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("codec_long_name=")) probed.name = line.substr(16);
    if (line.starts_with("nb_read_frames=")) probed.frames = line.substr(15);
  }
  return probed;
}

// AMR-NB sound as phones record it: 12.2 kbit/s frames of silence in a 3GP
// file (FFmpeg has no AMR encoder of its own, so the frames are written here).
fs::path AmrMovie() {
  const fs::path amr = MovieFolder::Shared().Path() / "speech.amr";
  if (!fs::exists(amr)) {
    std::ofstream out(amr, std::ios::binary);
    out << "#!AMR\n";
    for (int frame = 0; frame < 100; ++frame) out << '\x3C' << std::string(31, '\0');  // mode 7, quality bit set
  }
  return Ffmpeg("-i " + Quoted(Numbered(320, 180, 30)) + " -i " + Quoted(amr) + " -map 0 -map 1 -c copy", "phone.3gp");
}

TEST(MovieStreamsTest, EveryCodecHasItsNameAndEveryVideoItsFrameCount) {
  SetDecimalSeparator('.');
  const std::string two_seconds = "-f lavfi -i testsrc=size=160x120:rate=25 -t 2";
  const struct {
    fs::path movie;
    const char* kinds;
    bool names_video;  // whether the name expected is FFmpeg's (else a table's, given below)
    const char* video;
    const char* audio;
  } cases[] = {
      {Ffmpeg(two_seconds + " -c:v mpeg1video -f mpeg", "mpeg-1.mpg"), "V", true, "", ""},
      {Ffmpeg(two_seconds + " -c:v mpeg2video -f vob", "mpeg-2.vob"), "V", true, "", ""},
      {Ffmpeg(two_seconds + " -c:v cinepak", "cinepak.avi"), "V", true, "", ""},
      {Ffmpeg(two_seconds + " -c:v cinepak", "cinepak.mov"), "V", true, "", ""},
      {AmrMovie(), "VA", false, "H.264", "AMR-NB (Adaptive Multi-Rate NarrowBand)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.movie.filename().string());
    ASSERT_TRUE(fs::exists(c.movie)) << "ffmpeg failed";
    const ProbedCodec video = ProbeCodec(c.movie, "v:0");
    TFileSource source;
    source.SetFileName(c.movie);
    EXPECT_EQ(source.FileInfo().StreamKinds(), c.kinds);
    EXPECT_EQ(source.Facts().CodecText, c.names_video ? video.name : c.video);
    EXPECT_EQ(source.Facts().FrameCountText, video.frames);
    EXPECT_EQ(source.Facts().AudioFormatText, c.audio);
    if (c.audio[0] != '\0') {
      EXPECT_EQ(ProbeCodec(c.movie, "a:0").name, c.audio);
    }
  }
}

// An Ogg Skeleton page before a Theora movie: the track FFmpeg reads as data.
fs::path SkeletonMovie() {
  const fs::path plain = Ffmpeg("-f lavfi -i testsrc=size=160x120:rate=25 -t 2 -c:v libtheora", "plain.ogv");
  const fs::path skeleton = MovieFolder::Shared().Path() / "skeleton.ogv";
  const auto crc = [](const std::string& data) {
    std::uint32_t value = 0;
    for (const char byte : data) {
      value ^= static_cast<std::uint32_t>(static_cast<std::uint8_t>(byte)) << 24;
      for (int bit = 0; bit < 8; ++bit) value = (value & 0x80000000u) != 0 ? (value << 1) ^ 0x04C11DB7u : value << 1;
    }
    return value;
  };
  const auto little = [](std::uint64_t value, int bytes) {
    std::string text;
    for (int i = 0; i < bytes; ++i) text += static_cast<char>(value >> (8 * i));
    return text;
  };
  // One page: version 0, its flags, granule 0, serial, sequence, CRC, one segment.
  const auto page = [&](char flags, std::uint32_t sequence, const std::string& packet) {
    std::string bytes = std::string("OggS") + '\0' + flags + little(0, 8) + little(0x5CE1E7, 4) + little(sequence, 4) +
                        little(0, 4) + '\x01' + static_cast<char>(packet.size()) + packet;
    const std::string sum = little(crc(bytes), 4);
    bytes.replace(22, 4, sum);
    return bytes;
  };
  // fishead of version 3.0: presentation and base time 0 of 1000, no UTC.
  const std::string fishead = std::string("fishead") + '\0' + little(3, 2) + little(0, 2) + little(0, 8) +
                              little(1000, 8) + little(0, 8) + little(1000, 8) + std::string(20, '\0');
  std::ifstream in(plain, std::ios::binary);
  std::ofstream out(skeleton, std::ios::binary);
  out << page('\x02', 0, fishead) << in.rdbuf() << page('\x04', 1, "");
  return skeleton;
}

// Streams that are no sound give no sound facts; sound without a stated bit
// rate shows none; raw DV is a movie.
TEST(MovieStreamsTest, SoundFactsComeFromSoundAlone) {
  SetDecimalSeparator('.');
  {
    const fs::path movie = SkeletonMovie();
    ASSERT_NE(testing::CommandOutput("ffprobe -v error -show_entries stream=codec_type -of csv " + Quoted(movie))
                  .find("data"),
              std::string::npos);
    TFileSource source;
    source.SetFileName(movie);
    EXPECT_EQ(source.FileInfo().StreamKinds(), "V");
    EXPECT_EQ(source.Facts().CodecText, "Theora");
    EXPECT_EQ(source.Facts().AudioFormatText, "");
    EXPECT_TRUE(source.Facts().AudioStreams.empty());
    EXPECT_NEAR(source.FileInfo().DurationInSeconds(), 2.0, 0.05);
  }
  {
    TFileSource source;
    source.SetFileName(Ffmpeg("-f lavfi -i sine -t 2 -c:a flac", "sound.mkv"));
    EXPECT_EQ(source.Facts().AudioFormatText, "FLAC");
    EXPECT_EQ(source.Facts().AudioBitRateText, "");
    EXPECT_EQ(source.MediaInfo().find("kBit/s"), std::string::npos) << source.MediaInfo();
  }
  {
    const fs::path movie = MovieFolder::Shared().Movie("dv");
    TFileSource source;
    source.SetFileName(movie);
    EXPECT_EQ(source.FileInfo().StreamKinds(), "VA");
    EXPECT_EQ(source.Facts().FrameSizeText, "720x576");
    for (const std::int64_t frame : {0, 17, 49}) {
      Bitmap32 picture;
      ASSERT_TRUE(source.GetMovieFrameBitmap(picture, frame));
      EXPECT_EQ(ReadFrameNumber(picture), frame);
    }
  }
}

}  // namespace
}  // namespace kesta
