/*
 * Checks what TFileSource works out when SetFileName is called, using scripted detectors so that
 * streams, lengths and failures can be chosen at will. The detector made from a DetectorScript
 * feeds the analysis, and the tests read the outcome from FileInfo, Facts and MediaInfo. Two
 * scales run side by side: the texts use the movie's own frame rate, while frame positions count
 * 30 a second for moving video and 10 without a picture. The last tests check the clock functions
 * alone.
 */
#include <gtest/gtest.h>

#include "FakeMediaDetector.h"
#include "core/Format.h"
#include "media/ClockParts.h"
#include "media/FileSource.h"

namespace kesta {
namespace {

using testing::DetectorScript;
using testing::ScriptedDetectors;
using testing::VideoInfoType;
using testing::WaveType;

// 44100 samples x 2 channels x 2 bytes = 176400 bytes a second, which the analysis shows as 176400
// x 8 / 1000 = 1411.200 kBit/s.
const TAMMediaType kPcmStereo = WaveType(1, 2, 44100, 176400);

class FileSourceAnalysisTest : public ::testing::Test {
protected:
  // The expected texts are written with a point, so the separator is set before each test rather
  // than left to whatever ran earlier.
  void SetUp() override { SetDecimalSeparator('.'); }
};

TEST_F(FileSourceAnalysisTest, VideoWithPcmAudio) {
  // Frame durations are in units of 100 ns: 400000 is 40 ms, or 25 frames a second. The count in
  // the texts is 90.25 x 25 = 2256.25, shown as 2256, and so differs from FrameCount.
  TFileSource source(ScriptedDetectors({.streams = {{90.25, VideoInfoType(320, 240, 400000)}, {90.25, kPcmStereo}}}));
  source.SetFileName("movie.avi");
  const TFileInfo& info = source.FileInfo();
  EXPECT_EQ(info.StreamKinds(), "VA");
  EXPECT_FALSE(source.AudioOnly());
  EXPECT_EQ(info.FileType(), 5u);
  EXPECT_EQ(info.Streams(), 2);
  EXPECT_EQ(info.FrameCount(), 2708);  // Round(30 x 90.25), the half to even
  EXPECT_EQ(source.FrameWidth(), 320);
  EXPECT_EQ(source.FrameHeight(), 240);
  EXPECT_EQ(source.Facts().FrameRateText, "25.00");
  EXPECT_EQ(source.Facts().FrameSizeText, "320x240");
  EXPECT_EQ(source.Facts().LengthText, "1 min. 30.250 sec. ");
  EXPECT_EQ(source.Facts().FrameCountText, "2256");
  EXPECT_EQ(source.Facts().CodecText, "XviD MPEG-4 codec");
  EXPECT_EQ(source.Facts().AudioFormatText, "PCM");
  EXPECT_EQ(source.Facts().AudioBitRateText, "1411.200");
  EXPECT_EQ(source.Facts().SampleRateText, "44.100");
  EXPECT_EQ(source.Facts().ChannelsText, "Stereo");
  EXPECT_EQ(source.MediaInfo(),
            "Source - movie.avi\r\n"
            "Media length - 1 min. 30.250 sec. Video format - 320 x 240, 24 Bits, 2256 frame(s), 25 Frames/Sec, "
            "XviD MPEG-4 codec,\r\n"
            "Audio format - PCM, 1411.200 kBit/s, 44.100 kHz, Stereo\r\n");
  EXPECT_TRUE(source.MediaType().Format.empty());  // the block is released after the analysis
  EXPECT_EQ(source.MediaType().majortype, MEDIATYPE_Audio);
}

// The facts are the main video stream's and the first audio stream's; the
// length is the main video stream's; other streams are described but give no facts.
TEST_F(FileSourceAnalysisTest, FactsComeFromTheMainVideoAndTheFirstAudioStream) {
  const TAMMediaType data{MEDIATYPE_Stream, GUID_NULL, FORMAT_None, {}};
  // main_video counts from zero over all streams, the data stream included, so 2 is the 640 x 360
  // picture. The lengths differ, so 6.000 can't have come from the first stream or the first
  // video.
  const DetectorScript script{.streams = {{1.0, data},
                                          {3.0, VideoInfoType(160, 120, 400000)},
                                          {6.0, VideoInfoType(640, 360, 333333)},
                                          {6.0, WaveType(0x0055, 1, 48000, 16000)},
                                          {6.0, kPcmStereo}},
                              .main_video = 2};
  TFileSource source(ScriptedDetectors(script));
  source.SetFileName("two pictures.mkv");
  EXPECT_EQ(source.FileInfo().StreamKinds(), "VVAA");
  EXPECT_EQ(source.Facts().FrameSizeText, "640x360");
  EXPECT_EQ(source.Facts().FrameRateText, "30.00");
  EXPECT_EQ(source.Facts().LengthText, "6.000 seconds ");
  EXPECT_EQ(source.Facts().FrameCountText, "180");
  EXPECT_EQ(source.Facts().AudioFormatText, "MPEG1 Layer-3");
  EXPECT_EQ(source.Facts().ChannelsText, "Mono");
  EXPECT_EQ(source.FrameWidth(), 640);
  // Both video lines combine the main video's length with their own rate: the 3 second stream is
  // listed with 6.0 x 25 = 150 frames. A whole rate prints without decimals, but 10000000 / 333333
  // is slightly above 30 and prints as 30.000.
  EXPECT_EQ(source.MediaInfo(),
            "Source - two pictures.mkv\r\n"
            "Media length - 6.000 seconds Stream format - Unknown\r\n"
            "Video format - 160 x 120, 24 Bits, 150 frame(s), 25 Frames/Sec, XviD MPEG-4 codec,\r\n"
            "Video format - 640 x 360, 24 Bits, 180 frame(s), 30.000 Frames/Sec, XviD MPEG-4 codec,\r\n"
            "Audio format - MPEG1 Layer-3, 128 kBit/s, 48 kHz, Mono\r\n"
            "Audio format - PCM, 1411.200 kBit/s, 44.100 kHz, Stereo\r\n");

  // Without a choice of the detector the first video stream is the main one;
  // pictures the detector counted are the frame count.
  DetectorScript counted = script;
  counted.main_video.reset();
  // Replaces the 3.0 x 25 = 75 that length and rate would give.
  counted.frame_count = 77;
  TFileSource first(ScriptedDetectors(counted));
  first.SetFileName("two pictures.mkv");
  EXPECT_EQ(first.Facts().FrameSizeText, "160x120");
  EXPECT_EQ(first.Facts().LengthText, "3.000 seconds ");
  EXPECT_EQ(first.Facts().FrameCountText, "77");
}

TEST_F(FileSourceAnalysisTest, StreamKindsDecideTheFileType) {
  // AudioOnly holds for "A" but not for "AA" or no letters. A picture of zero or unknown length
  // becomes "P" instead of "V", with one frame of one second. The others count 10 frames a second:
  // 12.34 s gives 123.4, stored as 123, and a text stream adds no letter though its 5.0 s gives
  // 50.
  const struct {
    const char* name;
    DetectorScript script;
    const char* kinds;
    bool audio_only;
    std::uint32_t type;
    double duration;
    std::int64_t frames;
    const char* size_text;
  } cases[] = {
      {"audio only", {.streams = {{12.34, kPcmStereo}}}, "A", true, 3, 12.34, 123, "0x0"},
      {"two audio", {.streams = {{12.0, kPcmStereo}, {12.0, kPcmStereo}}}, "AA", false, 3, 12.0, 120, "0x0"},
      {"still picture", {.streams = {{0.0, VideoInfoType(64, 48, 0)}}}, "P", false, 9, 1.0, 1, "64x48"},
      {"unknown length", {.streams = {{std::nullopt, VideoInfoType(64, 48, 400000)}}}, "P", false, 9, 1.0, 1, "64x48"},
      {"text only", {.streams = {{5.0, TAMMediaType{MEDIATYPE_Text, GUID_NULL, FORMAT_None, {}}}}}, "", false, 3, 5.0, 50,
       "0x0"},
  };
  for (const auto& c : cases) {
    TFileSource source(ScriptedDetectors(c.script));
    source.SetFileName("clip.mpg");
    const TFileInfo& info = source.FileInfo();
    EXPECT_EQ(info.StreamKinds(), c.kinds) << c.name;
    EXPECT_EQ(source.AudioOnly(), c.audio_only) << c.name;
    EXPECT_EQ(info.FileType(), c.type) << c.name;
    EXPECT_DOUBLE_EQ(info.DurationInSeconds(), c.duration) << c.name;
    EXPECT_EQ(info.FrameCount(), c.frames) << c.name;
    EXPECT_EQ(source.Facts().FrameSizeText, c.size_text) << c.name;
  }
}

TEST_F(FileSourceAnalysisTest, StillPictureCountsOneFrameOfOneSecond) {
  TFileSource source(ScriptedDetectors({.streams = {{0.0, VideoInfoType(64, 48, 0)}}}));
  source.SetFileName("photo.jpg");
  EXPECT_EQ(source.FileInfo().FrameRate(), 1.0);
  // The text keeps the detector's zero length, although positions are worked out with a duration
  // of one second.
  EXPECT_EQ(source.Facts().LengthText, "0.000 seconds ");
  EXPECT_EQ(source.FrameToSeconds(75), 75.0);
}

TEST_F(FileSourceAnalysisTest, LengthTexts) {
  // Minutes appear only above 60 seconds, so exactly 60 keeps the seconds form. They are not
  // carried into hours: 5400.5 s is 90 min. 0.500 sec.
  const struct {
    double length;
    const char* text;
  } cases[] = {{60.0, "60.000 seconds "}, {60.5, "1 min. 0.500 sec. "}, {5400.5, "90 min. 0.500 sec. "},
               {0.25, "0.250 seconds "},  {90.25, "1 min. 30.250 sec. "}};
  for (const auto& c : cases) {
    TFileSource source(ScriptedDetectors({.streams = {{c.length, kPcmStereo}}}));
    source.SetFileName("a.wav");
    EXPECT_EQ(source.Facts().LengthText, c.text) << c.length;
  }
}

TEST_F(FileSourceAnalysisTest, ZeroFrameDurationGivesRateZero) {
  // The length, not the frame duration, separates movie from still: at 10.0 s this stays on the 30
  // a second scale, while a zero length with the same zero duration gives a single frame.
  TFileSource source(ScriptedDetectors({.streams = {{10.0, VideoInfoType(320, 240, 0)}}}));
  source.SetFileName("movie.avi");
  EXPECT_EQ(source.Facts().FrameRateText, "0.00");
  EXPECT_EQ(source.Facts().FrameCountText, "0");
  EXPECT_EQ(source.FileInfo().FrameCount(), 300);  // the nominal 30 per second still counts
}

// The stored size stays the fact; frames are grabbed at the size a player shows.
TEST_F(FileSourceAnalysisTest, FramesAreGrabbedAtTheShownSize) {
  const DetectorScript script{.streams = {{2.0, VideoInfoType(720, 576, 400000)}, {2.0, kPcmStereo}}};
  // The first case is a picture shown wider than stored, the second one with its sides swapped;
  // without a shown size the stored one is used.
  const struct {
    std::optional<PictureSize> shown;
    std::int32_t width, height;
  } cases[] = {{PictureSize{1024, 576}, 1024, 576}, {PictureSize{576, 720}, 576, 720}, {std::nullopt, 720, 576}};
  for (const auto& c : cases) {
    TFileSource source(ScriptedDetectors(script, c.shown));
    source.SetFileName("dvd.vob");
    EXPECT_EQ(source.FileInfo().Width(), 720);
    EXPECT_EQ(source.FileInfo().Height(), 576);
    EXPECT_EQ(source.Facts().FrameSizeText, "720x576");
    EXPECT_EQ(source.FileInfo().DisplayWidth(), c.width);
    EXPECT_EQ(source.FileInfo().DisplayHeight(), c.height);
    EXPECT_EQ(source.FrameWidth(), c.width);
    EXPECT_EQ(source.FrameHeight(), c.height);
  }
}

TEST_F(FileSourceAnalysisTest, EveryAnalysisStartsWithEmptyTexts) {
  DetectorScript script{.streams = {{90.25, VideoInfoType(320, 240, 400000)}, {90.25, kPcmStereo}}};
  // The factory holds script by reference and makes a new detector for each file, so assigning to
  // script changes what the next SetFileName finds. script is declared first and therefore
  // outlives the source.
  TFileSource source([&script] { return std::make_unique<testing::FakeMediaDetector>(script); });
  source.SetFileName("first.avi");
  ASSERT_EQ(source.Facts().AudioFormatText, "PCM");

  script = {.streams = {{4.0, VideoInfoType(160, 120, 400000)}}};  // a silent movie
  source.SetFileName("second.avi");
  EXPECT_EQ(source.Facts().AudioFormatText, "");
  EXPECT_EQ(source.Facts().AudioBitRateText, "");
  EXPECT_EQ(source.Facts().SampleRateText, "");
  EXPECT_EQ(source.Facts().ChannelsText, "");
  EXPECT_EQ(source.Facts().FrameSizeText, "160x120");
  EXPECT_EQ(source.MediaInfo().find("Audio"), std::string::npos);

  script = {.opens = false, .streams = {}};  // an unreadable file shows nothing of the one before
  source.SetFileName("third.wmv");
  EXPECT_EQ(source.MediaInfo(), "");
  EXPECT_EQ(source.Facts().LengthText, "");
  EXPECT_EQ(source.Facts().FrameSizeText, "");
  EXPECT_EQ(source.Facts().CodecText, "");
  EXPECT_EQ(source.FileInfo().FileType(), 5u);  // the extension's class stays
  EXPECT_EQ(source.FileInfo().DurationInSeconds(), 0.0);
  EXPECT_EQ(source.FrameWidth(), 0);
  EXPECT_EQ(source.FrameHeight(), 0);
}

TEST_F(FileSourceAnalysisTest, UnreadableStreamCountStillClassifies) {
  // Unlike a failed open, an unreadable count still leads to classification: the type becomes 3
  // despite the .avi name, and the Source line is written. The scripted stream is not visited, so
  // it gives no length.
  TFileSource source(ScriptedDetectors({.count_readable = false, .streams = {{10.0, kPcmStereo}}}));
  source.SetFileName("movie.avi");
  EXPECT_EQ(source.FileInfo().FileType(), 3u);  // no "V" among no streams
  EXPECT_EQ(source.FileInfo().FrameCount(), 0);
  EXPECT_EQ(source.MediaInfo(), "Source - movie.avi\r\n");
  EXPECT_EQ(source.Facts().LengthText, "");
}

TEST_F(FileSourceAnalysisTest, FramesNeedAnAnalysedVideoSize) {
  Bitmap32 bitmap(2, 2, 0xFF123456u);
  const Bitmap32 before = bitmap;
  TFileSource source(ScriptedDetectors({.streams = {{10.0, kPcmStereo}}}));
  // -1 is the width before a file has been set, distinct from the 0 after a failed open.
  EXPECT_EQ(source.FrameWidth(), -1);
  EXPECT_FALSE(source.GetFrameBitmap(bitmap, 0));
  source.SetFileName("a.wav");
  EXPECT_FALSE(source.GetFrameBitmap(bitmap, 5));
  // A negative height marks rows stored from the top down. The analysis passes the sign on, and
  // the grab is refused although width and length are usable.
  TFileSource top_down(ScriptedDetectors({.streams = {{10.0, VideoInfoType(320, -240, 400000)}}}));
  top_down.SetFileName("b.avi");
  EXPECT_EQ(top_down.FrameHeight(), -240);
  EXPECT_FALSE(top_down.GetFrameBitmap(bitmap, 5));
  EXPECT_EQ(bitmap, before);
}

TEST_F(FileSourceAnalysisTest, FrameTimesAtTheNominalRate) {
  // The kind of file sets the scale, not the stream's own 25 a second: position 75 is 75 / 30 =
  // 2.5 s in video and 75 / 10 = 7.5 s in sound.
  TFileSource video(ScriptedDetectors({.streams = {{4000.0, VideoInfoType(32, 32, 400000)}}}));
  video.SetFileName("v.avi");
  TFileSource audio(ScriptedDetectors({.streams = {{4000.0, kPcmStereo}}}));
  audio.SetFileName("a.wav");
  EXPECT_DOUBLE_EQ(video.FrameToSeconds(75), 2.5);
  EXPECT_DOUBLE_EQ(audio.FrameToSeconds(75), 7.5);
  // 111765 is 3725 whole seconds of 30 and 15 frames over. The 61 hour position lies far past the
  // 4000 s movie, so the text is not limited to the length, and hours don't wrap at 24.
  const struct {
    std::int64_t frame;
    const char* text;
  } cases[] = {{0, "00:00:00.00"}, {45, "00:00:01.15"}, {111765, "01:02:05.15"}, {3600LL * 30 * 61, "61:00:00.00"}};
  for (const auto& c : cases) EXPECT_EQ(video.FrameTimeText(c.frame), c.text) << c.frame;
  EXPECT_EQ(audio.FrameTimeText(15), "00:00:01.05");
}

// A frame's start as the time counter shows it: the last field counts the
// frames of the second at the movie's whole rate, so PAL runs 0 to 24, and
// 29.97 and 23.976 drift against the second without two frames sharing a number.
TEST(FrameClockTest, TheLastFieldIsTheFrameWithinTheSecond) {
  // At 29.97 the first frame to start within second 16 is 480, so 508 gives 28 and 509 gives 29.
  // Rounding 29.5 thirtieths to the nearest would give 30, which is outside the field's range. In
  // the PAL case 1.56 x 25 = 39, less the 25 frames of the first second, leaves 14.
  const struct {
    double start;
    double rate;
    const char* text;
  } cases[] = {
      {1.56, 25, "00:00:01.14"},                        // frame 39 of a PAL movie
      {10.6, 25, "00:00:10.15"},                        // frame 265
      {0.96, 25, "00:00:00.24"},                        // the last frame of the first second
      {30 * 1001 / 30000.0, 30000 / 1001.0, "00:00:01.00"},   // frame 30 at 29.97 starts at 1.001 s
      {508 * 1001 / 30000.0, 30000 / 1001.0, "00:00:16.28"},  // 16.950 s: 28.5 thirtieths in
      {509 * 1001 / 30000.0, 30000 / 1001.0, "00:00:16.29"},  // 16.984 s: 29.5 thirtieths in, still 29
      {23 * 1001 / 24000.0, 24000 / 1001.0, "00:00:00.23"},
      {111765 / 30.0, 30, "01:02:05.15"},
  };
  for (const auto& c : cases) EXPECT_EQ(ClockText(FrameClockOf(c.start, c.rate)), c.text) << c.start;
}

TEST(FrameClockTest, LengthsCountHundredths) {
  // Rounding comes before the split into fields, so 9.996 s becomes 1000 hundredths and carries
  // into the seconds instead of showing 100 in the last field. Hours grow to three digits when
  // needed.
  const struct {
    double seconds;
    const char* text;
  } cases[] = {{0, "00:00:00.00"}, {9.96, "00:00:09.96"}, {9.996, "00:00:10.00"}, {3725.5, "01:02:05.50"},
               {360000.004, "100:00:00.00"}};
  for (const auto& c : cases) EXPECT_EQ(ClockText(HundredthsClockOf(c.seconds)), c.text) << c.seconds;
}

}  // namespace
}  // namespace kesta
