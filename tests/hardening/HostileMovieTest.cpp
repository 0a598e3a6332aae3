// Movies made to mislead: a frame size no memory holds, timestamps that run
// backwards or claim years of frames, thousands of streams and a 0 x 0 video
// stream. Each must end quickly in a clear failure or a sound index.
#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "HardeningMovies.h"
#include "core/Error.h"
#include "media/FFmpegError.h"
#include "media/FFmpegPtr.h"
#include "media/MovieInput.h"

namespace kesta::testing {
namespace {
namespace fs = std::filesystem;

// Offset of the data of the first chunk with this FourCC from From on.
std::size_t ChunkData(const std::vector<char>& bytes, const char* fourcc, std::size_t from = 0) {
  const auto at = std::search(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(), fourcc, fourcc + 4);
  if (at == bytes.end()) throw Error(std::string("no chunk ") + fourcc);
  return static_cast<std::size_t>(at - bytes.begin()) + 8;
}

void PutUInt32(std::vector<char>& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// An AVI of a preset with its frame size in the main header and the video
// format block replaced, and optionally every frame count.
fs::path PatchedAvi(const std::string& name, const std::string& preset, std::uint32_t width, std::uint32_t height,
                    std::uint32_t frames = 0) {
  std::vector<char> bytes = ReadBytes(SmallMovie(preset));
  const std::size_t main_header = ChunkData(bytes, "avih");
  PutUInt32(bytes, main_header + 32, width);
  PutUInt32(bytes, main_header + 36, height);
  const std::size_t stream_header = ChunkData(bytes, "strh");
  const std::size_t format = ChunkData(bytes, "strf", stream_header);
  PutUInt32(bytes, format + 4, width);
  PutUInt32(bytes, format + 8, height);
  if (frames != 0) {
    PutUInt32(bytes, main_header + 16, frames);
    PutUInt32(bytes, stream_header + 32, frames);
  }
  const fs::path file = HardeningFolder() / (name + ".avi");
  WriteBytes(file, bytes);
  return file;
}

// Two MPEG-PS movies one after the other: the clock starts again half way.
fs::path BackwardsTimestamps() {
  std::vector<char> bytes = ReadBytes(SmallMovie("mpg"));
  const std::vector<char> once = bytes;
  bytes.insert(bytes.end(), once.begin(), once.end());
  const fs::path file = HardeningFolder() / "backwards.mpg";
  WriteBytes(file, bytes);
  return file;
}

// A Matroska file whose header lists Count copies of the small AVI's video
// stream; only the first carries packets.
fs::path ManyStreams(int count) {
  const fs::path file = HardeningFolder() / ("streams-" + std::to_string(count) + ".mkv");
  const std::string source_name = SmallMovie("avi-mpeg4").string();
  AVFormatContext* raw_input = nullptr;
  CheckAV(avformat_open_input(&raw_input, source_name.c_str(), nullptr, nullptr));
  FormatContextPtr input(raw_input);
  CheckAV(avformat_find_stream_info(input.get(), nullptr));

  AVFormatContext* raw_output = nullptr;
  CheckAV(avformat_alloc_output_context2(&raw_output, nullptr, "matroska", file.string().c_str()));
  std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> output(raw_output, [](AVFormatContext* context) {
    if (context->pb != nullptr) avio_closep(&context->pb);
    avformat_free_context(context);
  });
  output->max_streams = count;
  for (int i = 0; i < count; ++i) {
    AVStream* stream = avformat_new_stream(output.get(), nullptr);
    CheckAV(avcodec_parameters_copy(stream->codecpar, input->streams[0]->codecpar));
    stream->codecpar->codec_tag = 0;
    stream->time_base = input->streams[0]->time_base;
  }
  CheckAV(avio_open(&output->pb, file.string().c_str(), AVIO_FLAG_WRITE));
  CheckAV(avformat_write_header(output.get(), nullptr));
  PacketPtr packet = NewPacket();
  while (av_read_frame(input.get(), packet.get()) >= 0) {
    if (packet->stream_index == 0) {
      av_packet_rescale_ts(packet.get(), input->streams[0]->time_base, output->streams[0]->time_base);
      packet->pos = -1;
      CheckAV(av_interleaved_write_frame(output.get(), packet.get()));
    }
    av_packet_unref(packet.get());
  }
  CheckAV(av_write_trailer(output.get()));
  return file;
}

void ExpectQuickAndClean(const ChildProbe& probe, const std::string& what) {
  std::printf("%s: analysed %d, opened %d, %d of %d captures at %dx%d in %.2f s\n", what.c_str(), probe.Result.Analysed,
              probe.Result.Opened, probe.Result.Grabbed, probe.Result.Scheduled, probe.FrameWidth, probe.FrameHeight,
              probe.Seconds);
  EXPECT_TRUE(probe.Outcome.Clean()) << what << ": " << probe.Outcome.Describe();
  EXPECT_LT(probe.Outcome.MemoryGrowthKiB, kProbeMemoryLimitMiB * 1024) << what;
}

TEST(HostileMovieTest, AnEnormousFrameSizeIsRefused) {
  for (const char* preset : {"avi-raw", "avi-mpeg4"}) {
    const ChildProbe probe = ProbeInChild(PatchedAvi(std::string("huge-") + preset, preset, 60000, 60000));
    ExpectQuickAndClean(probe, preset);
    // The claim alone ends the analysis: nothing of that size is ever allocated.
    EXPECT_FALSE(probe.Result.Analysed) << preset;
  }
}

TEST(HostileMovieTest, AZeroByZeroVideoStreamGivesNoPictures) {
  const ChildProbe probe = ProbeInChild(PatchedAvi("zero-size", "avi-raw", 0, 0));
  ExpectQuickAndClean(probe, "0 x 0");
  EXPECT_EQ(probe.Result.Grabbed, 0);
}

TEST(HostileMovieTest, TimestampsThatRunBackwardsGiveASoundIndex) {
  const ChildProbe probe = ProbeInChild(BackwardsTimestamps());
  ExpectQuickAndClean(probe, "backwards");
  EXPECT_TRUE(probe.Result.Opened);
  EXPECT_GT(probe.Result.Grabbed, 0);
}

TEST(HostileMovieTest, AFrameCountOfYearsEndsQuickly) {
  // Two billion frames claimed, a dozen present: captures past the real end find no picture in time.
  const ChildProbe probe = ProbeInChild(PatchedAvi("endless", "avi-mpeg4", 64, 48, 0x7FFFFFFF));
  ExpectQuickAndClean(probe, "endless");
  EXPECT_TRUE(probe.Result.Opened);
}

TEST(HostileMovieTest, ThousandsOfStreams) {
  // Beyond the demuxer's 1000 streams the file is refused; just below, every stream is analysed.
  const ChildProbe refused = ProbeInChild(ManyStreams(3000));
  ExpectQuickAndClean(refused, "3000 streams");
  EXPECT_FALSE(refused.Result.Analysed);
  const ChildProbe analysed = ProbeInChild(ManyStreams(999));
  ExpectQuickAndClean(analysed, "999 streams");
  EXPECT_TRUE(analysed.Result.Opened);
  EXPECT_EQ(analysed.Result.Grabbed, analysed.Result.Scheduled);
}

}  // namespace
}  // namespace kesta::testing
