// Capture times under collage thumbnails, and page text sized with the page.
#include <gtest/gtest.h>

#include "MovieRun.h"
#include "RenderTestSupport.h"
#include "graphics/BitmapOps.h"
#include "graphics/Caption.h"
#include "render/CaptureTime.h"
#include "render/CollagePage.h"
#include "render/FactsHeader.h"
#include "render/FileRenderer.h"

namespace kesta {
namespace fs = std::filesystem;
namespace {

// The text is cut to whole seconds, so 3599.99 stays at 00:59:59 and does not turn into a full
// hour. Hours are not wrapped or limited to two digits: 360000.5 seconds is 100 hours. A start
// slightly below zero still reads as 00:00:00.
TEST(CaptureTime, SecondsOfTheFrameShownCutNotRounded) {
  const struct {
    double start;
    bool captured;
    const char* text;
  } cases[] = {{0, true, "00:00:00"},         {0.96, true, "00:00:00"},        {83.9, true, "00:01:23"},
               {3599.99, true, "00:59:59"},   {3600, true, "01:00:00"},        {360000.5, true, "100:00:00"},
               {-0.04, true, "00:00:00"},     {61.5, false, "00:01:01"}};
  for (const auto& c : cases) {
    CaptureRecord capture;
    if (c.captured) {
      // If the plan were used by mistake, the text would be 00:16:39, which no case expects.
      capture.Planned.start = 999;  // the frame shown counts, not the plan
      capture.Captured = ShownFrame{.index = 1, .start = c.start};
    } else {
      // Captured stays empty here, so the planned start is the one time left to show.
      capture.Planned.start = c.start;
    }
    EXPECT_EQ(CaptureTimeText(capture), c.text) << c.start;
  }
}

// Beyond 1280 pixels the size is size x width / 1280, rounded to the nearest whole number: 10 x
// 1912 / 1280 = 14.94 gives 15, while 1 x 1281 / 1280 = 1.0008 stays 1. Narrower pages do not
// shrink it, so 10 at 640 is still 10, and the family and bold style carry over.
TEST(PageFont, TheCaptionSizeUpTo1280PixelsInProportionBeyond) {
  const struct {
    std::int32_t size;
    std::int64_t width;
    std::int32_t sized;
  } cases[] = {{10, 640, 10}, {10, 1280, 10}, {10, 1912, 15}, {10, 4992, 39}, {12, 2560, 24}, {1, 1281, 1}};
  TCaptionFont font;
  font.Bold = true;
  for (const auto& c : cases) {
    font.Size = c.size;
    const TCaptionFont sized = PageFont(font, c.width);
    EXPECT_EQ(sized.Size, c.sized) << c.size << " at " << c.width;
    EXPECT_EQ(sized.Family, font.Family);
    EXPECT_TRUE(sized.Bold);
  }
}

TEST(FactsHeader, ItsTextGrowsWithThePage) {
  TCaptionFont font;
  font.Size = 10;
  TCaptionFont large = font;
  large.Size = 39;  // 10 points at 4992 / 1280
  const std::vector<std::string> lines{"A movie.avi", "File size: 1.00 MB"};
  // Both widths are within the 1280 pixels that leave the font as it is, so the header height must
  // not depend on which one is given.
  EXPECT_EQ(FactsHeader(lines, font, 0x00FFFFFF, 1280, 0).Height(),
            FactsHeader(lines, font, 0x00FFFFFF, 640, 0).Height());
  const std::int32_t line = MeasureText(large, "Ag").Height;
  // Half a line of padding plus two lines of text, rounded up to a multiple of 16. A line of 60
  // pixels would give 30 + 120 = 150, which becomes 160.
  const std::int32_t expected = (line / 2 + 2 * line + 15) / 16 * 16;
  EXPECT_EQ(FactsHeader(lines, font, 0x00FFFFFF, 4992, 0).Height(), expected);
}

// The geometry is 4 cells a row in 3 rows, so cell 1 is in the first row, cell 5 in the second and
// cell 11 in the third. Labels leave the columns and the first row where they were and push each
// later row down by one more label height.
TEST(CollageGeometry, LabelsAddTheirHeightUnderEveryRow) {
  const CollageGeometry plain = CollageGeometry::For(160, 120, 4, 3);
  const CollageGeometry labelled = plain.WithLabels(20);
  EXPECT_EQ(labelled.PageWidth, plain.PageWidth);
  EXPECT_EQ(labelled.PageHeight, plain.PageHeight + 3 * 20);
  EXPECT_EQ(labelled.Cell(1).Top, plain.Cell(1).Top);
  EXPECT_EQ(labelled.Cell(5).Left, plain.Cell(5).Left);
  EXPECT_EQ(labelled.Cell(5).Top, 60 + 120 + 20 + 6);
  EXPECT_EQ(labelled.Cell(11).Top, 60 + 2 * (120 + 20 + 6));
  // A second call replaces the label height and does not add to it: the page grows by 3 x 30, not
  // by 3 x 50.
  EXPECT_EQ(labelled.WithLabels(30).PageHeight, plain.PageHeight + 3 * 30);
}

// The label is drawn centred under its thumbnail, its line at the foot of the
// room below it, in the colour that stands out on the page; nothing else changes.
TEST(CollagePage, EachThumbnailsLabelStandsCentredUnderIt) {
  TCaptionFont font;
  font.Size = 10;
  const CollageGeometry geometry = CollageGeometry::For(100, 60, 2, 2);
  // The two page colours cover both choices of text colour: black on white and white on black.
  for (const std::uint32_t back : {0x00FFFFFFu, 0x00000000u}) {
    CollagePage page;
    page.Allocate(geometry, back, font);
    const std::int32_t line = MeasureText(font, "0:").Height;
    // The room under a thumbnail is one line and a quarter of a line, in whole pixels: a line of
    // 16 pixels gets 20.
    const std::int32_t room = line + line / 4;
    ASSERT_EQ(page.Picture().Height(), geometry.PageHeight + 2 * room);
    const Bitmap32 thumbnail(100, 60, 0xFF336699u);
    page.Place(3, thumbnail, "00:01:23");

    // The expected page is drawn by hand from bare graphics calls and compared pixel for pixel, so
    // a stray mark elsewhere on the page also fails the test.
    Bitmap32 expected(static_cast<std::int32_t>(geometry.PageWidth), static_cast<std::int32_t>(geometry.PageHeight) + 2 * room,
                      OpaqueColor(back));
    // Cell 3 of a 2 by 2 page is in the second column and second row. The margins are 50 and 30,
    // the step to the right is 100 + 5, and the step down is the thumbnail, the label room and a
    // gap of 3.
    const std::int32_t left = 50 + 105, top = 30 + 60 + room + 3;
    DrawOpaque(expected, left, top, thumbnail);
    const TextSize size = MeasureText(font, "00:01:23");
    // Taking the text height from the end of the room puts the spare quarter line between the
    // thumbnail and its label.
    DrawTextAt(expected, left + (100 - size.Width) / 2, top + 60 + room - size.Height, "00:01:23", font,
               back == 0 ? 0xFFFFFFFFu : 0xFF000000u);
    EXPECT_TRUE(page.Picture() == expected) << std::hex << back;
  }
  // Without a label font the page keeps its size and a label is not drawn.
  CollagePage plain;
  plain.Allocate(geometry, 0x00FFFFFF);
  plain.Place(0, Bitmap32(100, 60, 0xFF336699u), "00:00:00");
  EXPECT_EQ(plain.Picture().Height(), geometry.PageHeight);
  // The thumbnail in cell 0 covers rows 30 to 89, so this point lies just below its middle, where
  // the empty cell 2 begins. It must still have the page's white.
  EXPECT_EQ(plain.Picture().Pixel(100, 30 + 60 + 3), 0xFFFFFFFFu);
}

TEST(CollagePage, TimesMakeTheContactSheetTallerByALinePerRow) {
  const fs::path made = SharedTestMovie("times", "avi-mpeg4", 100, 25);
  std::int32_t heights[2] = {0, 0};
  // The run without times has to come first, because the second pass compares its page with
  // heights[0].
  for (const int times : {0, 1}) {
    const fs::path movie = MovieCopy(made, "times_page" + std::to_string(times), "trip.avi");
    RecordedEffects effects;
    TFileSource source;
    const TSettings settings = SettingsWith({{"IndexLocation", "0"}, {"Collage", "1"}, {"RowsPerPage", "2"},
                                             {"PicturesPerRow", "3"}, {"ThumbSize", "50"},
                                             {"CollageTimes", std::to_string(times)}});
    const MovieRun run = RunRenderer(std::make_unique<TFileRenderer>(), source, movie, settings, 20);
    ASSERT_EQ(run.Error, "");
    // 100 frames at 25 a second last 4 seconds, or 120 positions at 30 a second. A step of 20
    // gives 6 captures, which fill the page of 2 rows and 3 columns exactly.
    ASSERT_EQ(run.FramesDone, 6);
    heights[times] = ReadJpeg(movie.parent_path() / "Index of trip" / "trip_Collage_0.jpg").Height();
    if (times == 1) {
      // 664 is the page width, 2 x 80 + 3 x 168. It is below 1280, so the label font keeps the
      // size of the renderer's font.
      const std::int32_t line = MeasureText(PageFont(run.Renderer().Font(), 664), "0:").Height;
      EXPECT_EQ(heights[1], heights[0] + 2 * (line + line / 4));
    }
  }
}

}  // namespace
}  // namespace kesta
