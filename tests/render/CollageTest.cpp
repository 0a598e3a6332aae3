/*
 * The tests run the file renderer over copies of a numbered test movie and check the collage pages
 * it leaves on disk. Each run goes through RunRenderer with a step of 7, which gives 17 captures
 * and so one full page of 16 cells and one page begun. The JPEG pages are then read back and
 * probed at places computed from the geometry in the renderer's own settings, and the frame number
 * read from a cell must match the position recorded for that capture. A second renderer that
 * throws on a chosen capture shows what remains on disk after a broken run.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "MovieRun.h"
#include "RenderTestSupport.h"
#include "core/Error.h"
#include "graphics/CaptionLayout.h"
#include "render/FileRenderer.h"

namespace kesta {
namespace fs = std::filesystem;
namespace {

// Compares blue, green and red one by one and ignores the top byte, alpha. The tolerance is per
// channel because JPEG shifts colours: with 40, a black border may read as 0x282828 and still
// count as black.
bool NearColor(std::uint32_t pixel, std::uint32_t argb, int tolerance = 40) {
  for (const int shift : {0, 8, 16}) {
    const int a = static_cast<int>((pixel >> shift) & 0xFF);
    const int b = static_cast<int>((argb >> shift) & 0xFF);
    if (std::abs(a - b) > tolerance) return false;
  }
  return true;
}

constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kBlack = 0xFF000000u;

// True when the caption rectangle of the watermark holds white text pixels.
bool CarriesWatermark(const Bitmap32& page, const TFrameRenderer& renderer) {
  // The caption's place is worked out with the same measuring and layout calls, font and margin
  // that the settings give, so the search covers only the rectangle where the text belongs.
  const TextSize size = MeasureText(renderer.Font(), renderer.Settings().WatermarkText);
  const CaptionPoint at = CaptionOrigin(page.Width(), page.Height(), size, renderer.Settings().WatermarkPosition, true,
                                        renderer.Settings().Geometry.MarginX);
  int white = 0;
  for (std::int32_t y = at.Y; y < at.Y + size.Height; ++y) {
    for (std::int32_t x = at.X; x < at.X + size.Width; ++x) white += NearColor(page.Pixel(x, y), 0xFFFFFFFFu, 60);
  }
  // A few bright pixels could come from the picture or from JPEG noise, so more than ten are
  // needed before the text counts as drawn.
  return white > 10;
}

// Checks the thumbnail in cell k: a black three-pixel border around the frame of the capture.
void ExpectCell(const Bitmap32& page, const TFrameRenderer& renderer, std::int32_t k, std::int64_t frame) {
  // The cell must lie inside the page with at least one pixel of margin above and to the left,
  // since the check further down reads the pixel diagonally outside its corner.
  const CellOrigin cell = renderer.Settings().Geometry.Cell(k);
  const auto left = static_cast<std::int32_t>(cell.Left);
  const auto top = static_cast<std::int32_t>(cell.Top);
  const std::int32_t w = renderer.Settings().ThumbWidth;
  const std::int32_t h = renderer.Settings().ThumbHeight;
  // Each of the three border rings is probed at the middle of its four sides, 12 pixels in all,
  // which keeps clear of the corners.
  for (std::int32_t i = 0; i < 3; ++i) {
    for (const auto& [x, y] : {std::pair{left + i, top + h / 2}, std::pair{left + w - 1 - i, top + h / 2},
                               std::pair{left + w / 2, top + i}, std::pair{left + w / 2, top + h - 1 - i}}) {
      EXPECT_TRUE(NearColor(page.Pixel(x, y), kBlack)) << "cell " << k << " border at " << x << "," << y;
    }
  }
  // Together with the ring at i = 0 this pins the corner exactly: a border shifted up and left by
  // one pixel would turn this pixel black. It needs a page colour that is not near black.
  EXPECT_FALSE(NearColor(page.Pixel(left - 1, top - 1), kBlack)) << "cell " << k << " starts later";
  EXPECT_EQ(ReadFrameNumber(Crop(page, left, top, w, h)), frame) << "cell " << k;
}

TEST(CollageTest, SeventeenFramesFillOnePageAndStartAnother) {
  const fs::path movie = MovieCopy(SharedTestMovie("collage", "avi-mpeg4", 120), "collage", "trip.avi");
  RecordedEffects effects;
  TFileSource source;
  // The page colour is written with red in the low byte, so $0000FF is the red that kRed holds as
  // 0xFFFF0000. The watermark is switched off here on purpose, as the page must carry it all the
  // same.
  const TSettings settings =
      SettingsWith({{"IndexLocation", "0"}, {"Collage", "1"}, {"RowsPerPage", "4"}, {"PicturesPerRow", "4"},
                    {"ThumbSize", "50"}, {"PageBackColor", "$0000FF"}, {"ActivateWatermark", "0"},
                    {"Watermark", "Kesta page"}, {"WatermarkPosition", "1"}, {"Resampler", "1"}, {"OutputQuality", "1"}});
  const MovieRun run = RunRenderer(std::make_unique<TFileRenderer>(), source, movie, settings, 7);
  const TFileRenderer& renderer = run.Renderer<TFileRenderer>();
  ASSERT_EQ(run.Error, "");
  // 120 frames at a step of 7 give 17 captures. The test stops here on another count, because
  // run.Positions[16] is read below.
  ASSERT_EQ(run.FramesDone, 17);

  const fs::path folder = movie.parent_path() / "Index of trip";
  EXPECT_EQ(FileNamesIn(folder), (std::vector<std::string>{"trip_Collage_0.jpg", "trip_Collage_1.jpg"}));
  const Bitmap32 first = ReadJpeg(folder / "trip_Collage_0.jpg");
  const Bitmap32 second = ReadJpeg(folder / "trip_Collage_1.jpg");
  for (const Bitmap32* page : {&first, &second}) {
    // A 320x240 movie at half size gives 160x120 thumbnails. With margins of 80 and 60 and cells
    // 168 and 126 pixels apart, the page is 2 x 80 + 4 x 168 = 832 wide and 2 x 60 + 4 x 126 = 624
    // high.
    ASSERT_EQ(page->Width(), 832);
    ASSERT_EQ(page->Height(), 624);
    EXPECT_TRUE(NearColor(page->Pixel(2, 2), kRed));
    EXPECT_TRUE(CarriesWatermark(*page, renderer)) << "the page watermark is drawn even when switched off";
  }
  // Cell 5 is the second cell of the second row: 80 + 168 = 248 and 60 + 126 = 186.
  EXPECT_EQ(renderer.Settings().Geometry.Cell(5).Left, 248);
  EXPECT_EQ(renderer.Settings().Geometry.Cell(5).Top, 186);
  for (std::int32_t k = 0; k < 16; ++k) ExpectCell(first, renderer, k, run.Positions[k]);
  ExpectCell(second, renderer, 0, run.Positions[16]);
  // The cells after the last thumbnail show the page colour.
  for (std::int32_t k = 1; k < 16; ++k) {
    const CellOrigin cell = renderer.Settings().Geometry.Cell(k);
    // The point 80 right and 20 down from the corner would lie well inside a 160x120 thumbnail, so
    // a picture drawn there by mistake would hide the red.
    EXPECT_TRUE(NearColor(second.Pixel(static_cast<std::int32_t>(cell.Left) + 80, static_cast<std::int32_t>(cell.Top) + 20), kRed))
        << "cell " << k;
  }
  // Appending an empty name gives the path a trailing separator, and paths with and without one do
  // not compare equal.
  EXPECT_EQ(run.Outcome.ResultPath, folder / "");
}

// Fails on one capture with an error that ends the run.
class FailingRenderer : public TFileRenderer {
public:
  explicit FailingRenderer(std::int32_t failing_index) : failing_index_(failing_index) {}
  void WriteFrame(const FrameCapture& frame) override {
    // Thrown before the base class is called, so the failing capture leaves nothing on the page or
    // on disk.
    if (frame.Capture == failing_index_) throw Error("write failed");
    TFileRenderer::WriteFrame(frame);
  }

private:
  // Counted from zero: 16 is the seventeenth capture, the first one that no longer fits on a page
  // of 16 cells.
  std::int32_t failing_index_;
};

TEST(CollageTest, AnEarlyEndKeepsTheWrittenPages) {
  const fs::path movie = MovieCopy(SharedTestMovie("collage", "avi-mpeg4", 120), "collage_early", "trip.avi");
  RecordedEffects effects;
  TFileSource source;
  const TSettings settings = SettingsWith({{"IndexLocation", "0"}, {"Collage", "1"}, {"RowsPerPage", "4"},
                                          {"PicturesPerRow", "4"}, {"Resampler", "1"}, {"OutputQuality", "1"}});
  // The run fails at the first frame of the second page.
  const MovieRun run = RunRenderer(std::make_unique<FailingRenderer>(16), source, movie, settings, 7);
  const FailingRenderer& renderer = run.Renderer<FailingRenderer>();
  EXPECT_EQ(run.Error, "write failed");
  // The failing capture is not counted, so the count equals its index.
  EXPECT_EQ(run.FramesDone, 16);
  // A failed run keeps its pages beside the result folder, which it never made.
  EXPECT_FALSE(fs::exists(movie.parent_path() / "Index of trip"));
  const fs::path folder = movie.parent_path() / "Index of trip (failed)";
  EXPECT_EQ(run.Outcome.OutputFolder, folder);
  EXPECT_EQ(FileNamesIn(folder), std::vector<std::string>{"trip_Collage_0.jpg"});
  const Bitmap32 first = ReadJpeg(folder / "trip_Collage_0.jpg");
  for (std::int32_t k = 0; k < 16; ++k) ExpectCell(first, renderer, k, run.Positions[k]);
}

}  // namespace
}  // namespace kesta
