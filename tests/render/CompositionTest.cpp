/*
 * The tests check what is drawn on a single grabbed frame: the counter, the watermark, and which
 * of them an output form leaves out. They mostly work by comparison: the frame is composed once
 * without captions, the expected captions are drawn on that copy directly with DrawCaption, and
 * the result must equal the frame composed with the settings under test, pixel for pixel. The
 * number read from the plain frame first makes sure that the right frame lies underneath. The last
 * test turns to the source itself and checks a seek through its frame cache.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "MovieRun.h"
#include "RenderTestSupport.h"
#include "graphics/BitmapOps.h"
#include "graphics/CaptionLayout.h"
#include "render/CaptureGrabber.h"
#include "render/IndexPlan.h"
#include "support/KeyframeProbe.h"

namespace kesta {
namespace fs = std::filesystem;
namespace {

// Holds the source and the font that both sides of a comparison share. A test that wants another
// font changes font_ before its first call of Composed, so that the plain, expected and composed
// pictures agree.
class CompositionTest : public ::testing::Test {
protected:
  void SetUp() override {
    // This movie has 120 frames at 30 a second, so a position and the frame number seen there are
    // the same. A test that needs another rate opens another movie in its place.
    source_.SetFileName(SharedTestMovie("compose", "avi-mpeg4", 120));
    source_.SetOpen(true);
  }

  // The frame the driver composes at a position for an output form, as the first of a run.
  Bitmap32 Composed(std::int32_t kind, std::vector<std::pair<std::string, std::string>> values, std::int64_t position,
                    std::int32_t* margin_x = nullptr) {
    // The list is taken by value, so adding the renderer here does not change the caller's
    // settings, which some tests use again for another output form.
    values.emplace_back("Renderer", std::to_string(kind));
    const IndexPlan plan = PlanIndex(SettingsWith(values), source_.FileInfo(), {});
    FrameComposer composer(plan.Output, font_);
    // The outline colour follows from the font colour, and the helper Caption derives it the same
    // way. Without this call before the grab, the outlines of the two pictures could differ.
    composer.ChooseOutlineColor();
    const CaptureGrabber grabber(&source_, plan.Output, composer, false);
    FrameCapture frame;
    frame.Position = position;
    frame.Total = 1;
    grabber.Grab(frame, std::nullopt);
    // Collage captions are placed with the page margin of the plan, so a caller that draws the
    // expected caption itself needs this value.
    if (margin_x != nullptr) *margin_x = plan.Output.Geometry.MarginX;
    return frame.Picture;
  }

  // Draws the reference caption, with an outline one pixel wide, past the composer and the plan.
  // The bitmap is changed in place, so several calls put several captions on the same picture.
  void Caption(Bitmap32& bitmap, const std::string& text, std::int32_t position, bool collage, std::int32_t margin_x) {
    DrawCaption(bitmap, text, font_, OpaqueColor(font_.Color), ChooseOutlineColor(font_.Color), 1, position, collage,
                margin_x);
  }

  TFileSource source_;
  TCaptionFont font_;
};

TEST_F(CompositionTest, CounterAndWatermarkLieOnTheGrabbedFrame) {
  font_.Size = 14;
  font_.Color = 0x0000FFFF;  // yellow: light text, black outline
  const Bitmap32 plain = Composed(kRendererThirdParty, {}, 40);
  ASSERT_EQ(ReadFrameNumber(plain), 40);

  // Counter mode 2 writes the frame number and mode 1, used further down, writes the time. The
  // counter sits at position 0, whatever position the watermark has.
  const std::vector<std::pair<std::string, std::string>> numbered = {
      {"FrameCounterWatermark", "2"}, {"ActivateWatermark", "1"}, {"Watermark", "Kesta & co"}, {"WatermarkPosition", "6"}};
  Bitmap32 expected = plain;
  Caption(expected, "40", 0, false, 0);
  Caption(expected, "Kesta & co", 6, false, 0);
  EXPECT_TRUE(Composed(kRendererThirdParty, numbered, 40) == expected);

  const std::vector<std::pair<std::string, std::string>> timed = {{"FrameCounterWatermark", "1"}};
  expected = plain;
  Caption(expected, source_.FrameTimeText(40), 0, false, 0);
  EXPECT_TRUE(Composed(kRendererThirdParty, timed, 40) == expected);
}

// On a 25 fps movie the counters tell the movie's own frame: position 318
// (10.6 s at 30 a second) shows frame 318 x 25 / 30 = 265, which starts at
// 265 / 25 = 10.6 s, the 15th frame of its second.
TEST_F(CompositionTest, CountersNameTheMoviesOwnFrameAtItsOwnRate) {
  // Replaces the 30 fps movie opened by SetUp, where a position and a frame number could not be
  // told apart.
  source_.SetFileName(SharedTestMovie("compose25", "avi-mpeg4", 300, 25));
  source_.SetOpen(true);
  const struct {
    std::int64_t position;
    std::int64_t frame;
    const char* time;
  } cases[] = {{318, 265, "00:00:10.15"}, {47, 39, "00:00:01.14"}, {0, 0, "00:00:00.00"}};
  // Position 47 falls between two frames: 47 x 25 / 30 = 39.17 is cut to 39. That frame starts at
  // 39 / 25 = 1.56 s and is frame 14 of its second, hence 00:00:01.14.
  for (const auto& c : cases) {
    const Bitmap32 plain = Composed(kRendererThirdParty, {}, c.position);
    ASSERT_EQ(ReadFrameNumber(plain), c.frame);
    Bitmap32 expected = plain;
    Caption(expected, std::to_string(c.frame), 0, false, 0);
    EXPECT_TRUE(Composed(kRendererThirdParty, {{"FrameCounterWatermark", "2"}}, c.position) == expected) << c.position;
    expected = plain;
    Caption(expected, c.time, 0, false, 0);
    EXPECT_TRUE(Composed(kRendererThirdParty, {{"FrameCounterWatermark", "1"}}, c.position) == expected) << c.position;
  }
}

// In quick look a picture is the keyframe nearest its time (by ffprobe's key
// flags), and the counters name that keyframe and its time, not the planned frame.
TEST_F(CompositionTest, QuickLookCountersNameTheKeyframeShown) {
  const std::vector<testing::ProbedFrame> frames = testing::ProbeFrames(SharedTestMovie("compose", "avi-mpeg4", 120));
  // Every frame must have been probed, or the nearest keyframe could be picked from an incomplete
  // list.
  ASSERT_EQ(frames.size(), 120u);
  // "HH:MM:SS.FF" at 30 frames a second, FF the frame within its second.
  const auto time_text = [](std::int64_t frame) {
    char text[16];
    // Frame 57 reads 00:00:01.27, as 57 = 1 x 30 + 27. Hours and minutes can be fixed because the
    // movie lasts 4 seconds.
    std::snprintf(text, sizeof text, "00:00:%02d.%02d", static_cast<int>(frame / 30), static_cast<int>(frame % 30));
    return std::string(text);
  };
  for (const std::int64_t position : {40, 57, 100}) {
    SCOPED_TRACE(position);
    // Half a frame is added so that the time is the middle of the planned frame, not the border
    // with the one before: position 40 asks for 40.5 / 30 = 1.35 s.
    const std::int64_t key = testing::NearestKeyframe(frames, (static_cast<double>(position) + 0.5) / 30);
    // On a keyframe the planned and the shown frame would be the same, and the test could not tell
    // which of them the counter names.
    ASSERT_NE(key, position) << "the position must lie between keyframes";
    const Bitmap32 plain = Composed(kRendererThirdParty, {{"QuickLook", "1"}}, position);
    ASSERT_EQ(ReadFrameNumber(plain), key);
    Bitmap32 expected = plain;
    Caption(expected, std::to_string(key), 0, false, 0);
    EXPECT_TRUE(Composed(kRendererThirdParty, {{"QuickLook", "1"}, {"FrameCounterWatermark", "2"}}, position) == expected);
    expected = plain;
    Caption(expected, time_text(key), 0, false, 0);
    EXPECT_TRUE(Composed(kRendererThirdParty, {{"QuickLook", "1"}, {"FrameCounterWatermark", "1"}}, position) == expected);
  }
}

// In a collage the watermark belongs to the page and not to each thumbnail, so the single frame
// carries only its counter although both are switched on.
TEST_F(CompositionTest, CollageFramesCarryTheCounterButNotTheWatermark) {
  const Bitmap32 plain = Composed(kRendererThirdParty, {}, 70);
  const std::vector<std::pair<std::string, std::string>> collage = {
      {"Collage", "1"}, {"FrameCounterWatermark", "2"}, {"ActivateWatermark", "1"}, {"WatermarkPosition", "5"}};
  std::int32_t margin_x = 0;
  const Bitmap32 composed = Composed(kRendererFileSequence, collage, 70, &margin_x);
  Bitmap32 expected = plain;
  Caption(expected, "70", 0, true, margin_x);
  EXPECT_EQ(margin_x, 80);
  EXPECT_TRUE(composed == expected);

  // The plans of the page forms switch collage off, so their frames carry the watermark again.
  const std::vector<std::pair<std::string, std::string>> watermark = {
      {"Collage", "1"}, {"ActivateWatermark", "1"}, {"WatermarkPosition", "5"}};
  // Without the collage entry the two remaining settings describe the same picture, which shows
  // that the collage setting had no effect on the HTML form.
  EXPECT_TRUE(Composed(kRendererHTMLIndexPage, watermark, 70) == Composed(kRendererThirdParty, {watermark[1], watermark[2]}, 70));
  // The same settings give another picture when collage stays on. This also proves that the
  // watermark is visible, since the line above would hold even if neither picture had one.
  EXPECT_FALSE(Composed(kRendererFileSequence, watermark, 70) == Composed(kRendererHTMLIndexPage, watermark, 70));
}

TEST_F(CompositionTest, SeekingMovesToTheFrameThroughTheSourceCache) {
  std::vector<std::int64_t> seen;
  source_.SetOnBitmapSeek([&](TFileSource&, std::int64_t record, Bitmap32& bitmap, std::int32_t) {
    seen.push_back(record);
    EXPECT_EQ(ReadFrameNumber(bitmap), record);
  });
  std::stringstream data;
  // The source takes over the index stream but gets only a plain pointer to the data stream, which
  // stays a local of this test and has to be detached at the end.
  source_.FAT().SetIndexStream(std::make_unique<std::stringstream>());
  source_.FAT().SetDataStream(&data);
  source_.SeekCachedFrame(55);
  // One seek must ask for the picture once, and for the record that was sought.
  EXPECT_EQ(seen, std::vector<std::int64_t>{55});
  source_.FAT().SetDataStream(nullptr);  // the stream ends with this test
}

}  // namespace
}  // namespace kesta
