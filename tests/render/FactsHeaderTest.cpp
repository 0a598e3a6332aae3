/*
 * The tests cover the block of movie facts above a contact sheet, from its text to the finished
 * page. FactsHeaderLines turns an open source into lines of text, FactsHeader lays them out for a
 * font, page colour, width and left margin, and Above returns a new picture with the header over
 * the page. The first tests compare the lines with facts known from how the movies were made. The
 * later ones check that the page below the header stays the same, first in memory and then through
 * two whole collage runs read back from JPEG.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "MovieRun.h"
#include "RenderTestSupport.h"
#include "core/Format.h"
#include "graphics/Caption.h"
#include "render/FactsHeader.h"
#include "render/FileRenderer.h"
#include "support/MovieFolder.h"

namespace kesta {
namespace fs = std::filesystem;
namespace {

// Starts from the AVI preset and changes container, rate, length and sound. The languages belong
// to the audio streams in order, so their number has to match audio_streams. 100 frames at 25 a
// second last 4 seconds, like the other movie of the test that uses this one.
fs::path TwoLanguageMovie() {
  TestMovieOptions options = TestMoviePreset("avi-mpeg4");
  options.extension = "mkv";
  options.format = "matroska";
  options.rate_numerator = 25;
  options.frame_count = 100;
  options.audio_streams = 2;
  options.channels = 1;
  options.audio_languages = {"eng", "fre"};
  return testing::MovieFolder::Shared().Movie("header_two_languages", options);
}

TEST(FactsHeader, NamesTheMovieItsSizeLengthPictureAndEveryAudioStream) {
  // The sizes are compared as text with decimals, so the separator must not depend on the
  // machine's settings.
  SetDecimalSeparator('.');
  const struct {
    const char* name;
    fs::path movie;
    std::string codec;
    std::vector<std::string> audio;
  } cases[] = {
      {"two languages", TwoLanguageMovie(), "MPEG-4 Part 2 video", {"Audio 1: PCM, Mono, eng", "Audio 2: PCM, Mono, fre"}},
      {"no language named", SharedTestMovie("header", "avi-mpeg4", 100, 25), "XviD MPEG-4 codec", {"Audio: PCM, Stereo"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TFileSource source;
    source.SetFileName(c.movie);
    const std::vector<std::string> lines = FactsHeaderLines(source);
    // File name, size with duration, and picture take one line each, and every audio stream adds
    // one. The streams are numbered when there are two, but a single one is just called Audio.
    ASSERT_EQ(lines.size(), 3 + c.audio.size());
    EXPECT_EQ(lines[0], c.movie.filename().string());
    // The size is read from the file itself, as it depends on the encoder. Above 1024 KB it is
    // given in MB, while exactly 1024 KB still reads as KB.
    const double kilobytes = static_cast<double>(fs::file_size(c.movie)) / 1024;
    const std::string size = kilobytes > 1024 ? FormatText("%f MB", {kilobytes / 1024}) : FormatText("%f KB", {kilobytes});
    EXPECT_EQ(lines[1], "File size: " + size + ", Duration: 00:00:04.00");
    EXPECT_EQ(lines[2], "Video: 320x240, 25 fps, " + c.codec);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end()), c.audio);
  }
}

// The length reads as hours, minutes, seconds and hundredths like every other
// length of Kesta: 24 frames at 25 a second last 0.96 s, not 29 thirtieths.
TEST(FactsHeader, TheLengthIsInHundredthsOfASecond) {
  TFileSource source;
  source.SetFileName(SharedTestMovie("header", "avi-mpeg4", 24, 25));
  const std::vector<std::string> lines = FactsHeaderLines(source);
  ASSERT_GE(lines.size(), 2u);
  // Only the end of the line is compared, because the file size before it is not fixed.
  EXPECT_TRUE(lines[1].ends_with(", Duration: 00:00:00.96")) << lines[1];
}

TEST(FactsHeader, ThePageGrowsByTheHeaderAndNothingElseChanges) {
  TCaptionFont font;
  font.Size = 12;
  const Bitmap32 page(300, 200, 0xFF123456u);
  Bitmap32 marked = page;
  // Two opposite corners get their own colours, so a page that is shifted, cropped or turned by
  // the header no longer equals the original.
  marked.SetPixel(0, 0, 0xFFFF0000u);
  marked.SetPixel(299, 199, 0xFF00FF00u);
  for (const std::uint32_t back : {0x00FFFFFFu, 0x00000000u}) {
    const FactsHeader header({"A movie.avi", "File size: 1.00 MB"}, font, back, 300, 20);
    // Whole multiples of 16 keep the page below on the block grid of the JPEG, which the last test
    // of the file relies on.
    EXPECT_EQ(header.Height() % 16, 0);
    EXPECT_GE(header.Height(), 2 * MeasureText(font, "Ag").Height);
    const Bitmap32 result = header.Above(marked);
    ASSERT_EQ(result.Width(), 300);
    ASSERT_EQ(result.Height(), 200 + header.Height());
    // The page is cut out again from under the header and must equal the input exactly, as nothing
    // has been compressed here.
    EXPECT_TRUE(Crop(result, 0, header.Height(), 300, 200) == marked);
    // The header is the page colour with text in black or white, whichever stands out, from the left margin on.
    const std::uint32_t background = back == 0 ? 0xFF000000u : 0xFFFFFFFFu;
    std::int32_t ink = 0;
    for (std::int32_t y = 0; y < header.Height(); ++y) {
      for (std::int32_t x = 0; x < 300; ++x) {
        const std::uint32_t pixel = result.Pixel(x, y);
        // The header was made with a left margin of 20, so no text may touch columns 0 to 19.
        if (x < 20) {
          ASSERT_EQ(pixel, background) << x << "," << y;
        }
        ink += pixel != background ? 1 : 0;
        const std::uint32_t channel = pixel & 0xFFu;
        // Multiplying by 0x010101 copies the blue value into green and red: 0x80 becomes 0x808080.
        // The pixel is equal to that only if it is opaque and all three channels agree, so soft
        // text edges pass and coloured ones do not.
        ASSERT_TRUE(pixel == (0xFF000000u | channel * 0x010101u)) << "grey only at " << x << "," << y;
      }
    }
    // Without some ink the checks above would also pass for an empty header.
    EXPECT_GT(ink, 100);
  }
}

TEST(FactsHeader, ACollagePageWithTheHeaderIsTheSamePageBelowIt) {
  const fs::path made = SharedTestMovie("header", "avi-mpeg4", 100, 25);
  Bitmap32 pages[2];
  std::int32_t header_height = 0;
  for (const int with_header : {0, 1}) {
    // Each run gets its own copy in its own folder, so both can write an Index of trip without
    // meeting the other's result.
    const fs::path movie = MovieCopy(made, "header_page" + std::to_string(with_header), "trip.avi");
    RecordedEffects effects;
    TFileSource source;
    const TSettings settings =
        SettingsWith({{"IndexLocation", "0"}, {"Collage", "1"}, {"RowsPerPage", "2"}, {"PicturesPerRow", "3"},
                      {"ThumbSize", "50"}, {"PageBackColor", "$FFFFFF"}, {"OutputQuality", "1"},
                      {"CollageHeader", std::to_string(with_header)}});
    const MovieRun run = RunRenderer(std::make_unique<TFileRenderer>(), source, movie, settings, 20);
    ASSERT_EQ(run.Error, "");
    ASSERT_EQ(run.FramesDone, 6);
    EXPECT_EQ(effects.Traces, std::vector<std::string>{});
    pages[with_header] = ReadJpeg(movie.parent_path() / "Index of trip" / "trip_Collage_0.jpg");
    if (with_header == 1) {
      // The height depends on the font and the number of lines. Width 1 serves as well as the real
      // 664 pixels, because the text starts to grow only beyond 1280.
      header_height = FactsHeader(FactsHeaderLines(source), run.Renderer().Font(), 0x00FFFFFF, 1, 0).Height();
    }
  }
  ASSERT_GT(header_height, 0);
  ASSERT_EQ(pages[1].Width(), pages[0].Width());
  // Has to hold before the loop below, which reads the second page at rows moved down by the
  // header height.
  ASSERT_EQ(pages[1].Height(), pages[0].Height() + header_height);
  // The header is whole JPEG blocks, so the page below it is coded as before:
  // only the chroma rows next to the seam may differ by the decoder's smoothing.
  for (std::int32_t y = 0; y < pages[0].Height(); ++y) {
    for (std::int32_t x = 0; x < pages[0].Width(); ++x) {
      const std::uint32_t a = pages[0].Pixel(x, y), b = pages[1].Pixel(x, y + header_height);
      for (const int shift : {0, 8, 16}) {
        const int difference = std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
        // Only the first two rows under the seam may differ, by at most 8 per channel. From the
        // third row on the two pages must decode to the same values.
        ASSERT_LE(difference, y < 2 ? 8 : 0) << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace kesta
