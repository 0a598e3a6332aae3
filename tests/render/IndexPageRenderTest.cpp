/*
 * Renders HTML index pages from copies of a 120-frame movie and checks the page bytes, the links
 * and the pictures behind them. The helpers at the top split the page into lines, take the link
 * targets apart and build the expected escaped text, so that a test can go from a line of the page
 * to a file and from there to the frame number in its pixels. The later tests shorten a very long
 * name, or block one output path from the per-frame callback to see which files, links and errors
 * a failed write leaves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include "MovieRun.h"
#include "RenderTestSupport.h"
#include "support/PercentDecoded.h"

namespace kesta {
namespace fs = std::filesystem;
namespace {

// Binary mode keeps CR LF and the windows-1252 bytes as they are on disk. A file that cannot be
// opened gives an empty string, so callers notice it by the line count.
std::string FileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Splits at CR LF and leaves the separators out. "a\r\nb\r\n" gives "a" and "b" with start at 6,
// the size of the text. For "a\r\nb" start stops at 3 of 4, so the check fails and the unfinished
// "b" is not returned. Empty text passes with no lines.
std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  EXPECT_EQ(start, text.size()) << "the last line ends with CR LF";
  return lines;
}

// What the page says for a text: markup characters escaped, windows-1252 bytes.
std::string OnPage(std::string text) {
  // The ampersand has to come first. If "<" were replaced before it, the resulting "&lt;" would be
  // escaped again to "&amp;lt;".
  const std::pair<const char*, const char*> replacements[] = {
      {"&", "&amp;"}, {"<", "&lt;"}, {">", "&gt;"}, {"\"", "&quot;"}, {"'", "&#39;"}, {"\xC3\xA9", "\xE9"}};
  for (const auto& [from, to] : replacements) {
    // The search goes on behind the inserted text. "&amp;" itself contains "&", so searching again
    // from the same place would never end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + std::strlen(to))) {
      text.replace(at, std::strlen(from), to);
    }
  }
  return text;
}

// The href, title and src of a frame line
// "<a href="..." title="..."><img border="0" src="..."></a>"; false for other lines.
bool LinkTargets(const std::string& line, std::string& href, std::string& src, std::string* title = nullptr) {
  const std::string open = "<a href=\"", titled = "\" title=\"", middle = "\"><img border=\"0\" src=\"",
                    close = "\"></a>";
  // Both separators are located before any text is cut out. For a line starting <a href="a.jpg"
  // title=" the href begins at 9 and href_end is 14, which leaves the five characters "a.jpg". A
  // frame line without a title attribute is therefore refused.
  const std::size_t href_end = line.find(titled);
  const std::size_t title_end = line.find(middle);
  if (line.rfind(open, 0) != 0 || href_end == std::string::npos || title_end == std::string::npos ||
      !line.ends_with(close)) {
    return false;
  }
  href = line.substr(open.size(), href_end - open.size());
  if (title != nullptr) *title = line.substr(href_end + titled.size(), title_end - href_end - titled.size());
  src = line.substr(title_end + middle.size(), line.size() - close.size() - title_end - middle.size());
  // A quote left inside a target would have ended the attribute early in a browser, so it makes
  // the result false even though the outputs are already filled in. Callers must look at the
  // result before using them.
  return href.find('"') == std::string::npos && src.find('"') == std::string::npos;
}

// Pads to two digits, as in trip03.jpg and trip11.jpg, which fits the runs of 12 captures. The
// runs of three captures number their files without padding and do not use this. For thumbnails
// the caller puts "tmb_" in front of the root.
std::string Numbered(const std::string& root, std::int32_t k) { return root + (k < 10 ? "0" : "") + std::to_string(k) + ".jpg"; }

// Checks size, dark border and frame number of one thumbnail. The ASSERT lines leave only this
// function, so the calling test goes on with its next picture after a failure.
void ExpectThumbnail(const fs::path& file, std::int64_t frame) {
  const Bitmap32 thumb = ReadJpeg(file);
  ASSERT_EQ(thumb.Width(), 160);
  ASSERT_EQ(thumb.Height(), 120);
  for (std::int32_t i = 0; i < 3; ++i) {
    // Samples the middle of each side at depths 0 to 2. For i = 2 the points are (2,60), (157,60),
    // (80,2) and (80,117). The limit lies above pure black because JPEG does not keep colours
    // exactly.
    for (const auto& [x, y] : {std::pair{i, 60}, std::pair{159 - i, 60}, std::pair{80, i}, std::pair{80, 119 - i}}) {
      EXPECT_LT(thumb.Pixel(x, y) & 0xFFFFFF, 0x303030u) << file << " border at " << x << "," << y;
    }
  }
  EXPECT_EQ(ReadFrameNumber(thumb), frame) << file;
}

// Holds no state; it only carries the movie's root name as the test parameter.
class IndexPageRenderTest : public testing::TestWithParam<const char*> {};

TEST_P(IndexPageRenderTest, PageLinksEveryThumbnailToItsFrame) {
  const std::string root = GetParam();
  const fs::path movie = MovieCopy(SharedTestMovie("page", "avi-mpeg4", 120), "page", root + ".avi");
  RecordedEffects effects;
  TFileSource source;
  const TSettings settings =
      SettingsWith({{"IndexLocation", "0"}, {"Description", "Summer <i>2008</i>"}, {"ThumbSize", "50"},
                    {"Resampler", "1"}, {"OutputQuality", "1"}, {"ActivateWatermark", "0"}});
  const MovieRun run = RunRenderer(TFrameRenderer::CreateRenderer(kRendererHTMLIndexPage), source, movie, settings, 10);
  ASSERT_EQ(run.Error, "");
  ASSERT_EQ(run.FramesDone, 12);

  const fs::path folder = movie.parent_path() / ("Index of " + root);
  std::vector<std::string> expected_files{"index.html"};
  // Two pictures for each of the 12 captures and the page itself make 25 names. The exact
  // comparison also catches leftover files.
  for (std::int32_t k = 0; k < 12; ++k) {
    expected_files.push_back(Numbered(root, k));
    expected_files.push_back(Numbered("tmb_" + root, k));
  }
  std::sort(expected_files.begin(), expected_files.end());
  EXPECT_EQ(FileNamesIn(folder), expected_files);
  EXPECT_EQ(run.Outcome.ResultPath, folder / "index.html");

  const std::vector<std::string> lines = CrLfLines(FileText(folder / "index.html"));
  ASSERT_EQ(lines.size(), 17u);
  const std::string file_name = root + ".avi";
  // The expected codec and audio texts come from the source after the run, so the test does not
  // depend on how the test movie happened to be encoded.
  EXPECT_EQ(lines[0],
            "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" \"http://www.w3.org/TR/html4/loose.dtd\">"
            "<html><head><meta name=\"GENERATOR\" content=\"Kesta 1.0\"><meta name=\"ProgId\" "
            "content=\"Kesta.Index.Document\"><meta http-equiv=\"Content-Type\" content=\"text/html; "
            "charset=windows-1252\"><meta name=\"Distribution\" content=\"Global\" ><meta name=\"Robots\" "
            "content=\"index,follow\" ><meta name=\"Description\" content=\"" +
                OnPage("Kesta " + file_name + " .avi " + source.Facts().CodecText + " " + source.Facts().AudioFormatText + " " +
                       source.Facts().ChannelsText) +
                "\" ><title>" + OnPage("Kesta - " + file_name) + "</title>");
  EXPECT_EQ(lines[1].size(), 803u);
  // The file name and path are escaped, while the description's <i> tags are expected unchanged
  // because the description is treated as markup.
  EXPECT_EQ(lines[2], "</head><body><h2>Index for " + OnPage(file_name) + "</h2><p>Source File - " +
                          OnPage(movie.string()) + "<br><br>Summer <i>2008</i><br><br></p>");
  // Whole-number division drops the fraction of a second: frame 50 gives 1, hence "00:00:01". The
  // single digit after "00:00:0" holds for positions below 300, which covers this movie.
  for (std::int32_t k = 0; k < 12; ++k) {
    std::string href, src, title;
    ASSERT_TRUE(LinkTargets(lines[3 + k], href, src, &title)) << lines[3 + k];
    // Its capture time: frame n of a 30-per-second movie starts at n / 30 seconds.
    EXPECT_EQ(title, "00:00:0" + std::to_string(run.Positions[k] / 30)) << k;
    // The links are percent-encoded for the browser, so they are decoded before being compared
    // with names on disk.
    EXPECT_EQ(PercentDecoded(href), Numbered(root, k));
    EXPECT_EQ(PercentDecoded(src), Numbered("tmb_" + root, k));
    EXPECT_EQ(ReadFrameNumber(ReadJpeg(folder / PercentDecoded(href))), run.Positions[k]);
    ExpectThumbnail(folder / PercentDecoded(src), run.Positions[k]);
  }
  EXPECT_EQ(lines[15], "<br><br>" + OnPage("Video: " + source.Facts().FrameSizeText + " - " + source.Facts().LengthText + " - " +
                                           source.Facts().FrameCountText + " frame(s) - " + source.Facts().FrameRateText +
                                           " FPS - " + source.Facts().CodecText + " Audio: " + source.Facts().AudioFormatText +
                                           " - " + source.Facts().AudioBitRateText + " Kbps - " + source.Facts().SampleRateText +
                                           " KHz - " + source.Facts().ChannelsText) +
                           "<br>");
  EXPECT_EQ(lines[16], "<br>Made with Kesta</body></html>");
}

// Instantiates the suite with a plain name and with one full of characters that have a meaning in
// URLs or HTML. Unencoded, "#" would start a fragment, "?" a query and "%" an escape.
INSTANTIATE_TEST_SUITE_P(Names, IndexPageRenderTest,
                         testing::Values("trip", "trip #2 50% off & <b> 'x' \xC3\xA9t\xC3\xA9 a:b?c"));

TEST(IndexPageLongNameTest, ALongNameIsShortenedOnACharacterBoundaryAndStillLinks) {
  // The first two characters take three bytes each and the space one, 7 in all. Two-byte letters
  // then follow until the name reaches 241 bytes; with ".avi" that makes 245, still within the
  // usual limit of 255 bytes for a file name.
  std::string name = "\xE6\x97\xA5\xE6\x9C\xAC ";  // Japanese letters are outside windows-1252
  while (name.size() < 240) name += "\xC3\xA9";
  const fs::path movie = MovieCopy(SharedTestMovie("page", "avi-mpeg4", 120), "page_long", name + ".avi");
  RecordedEffects effects;
  TFileSource source;
  const MovieRun run = RunRenderer(TFrameRenderer::CreateRenderer(kRendererHTMLIndexPage), source, movie, SettingsWith({{"IndexLocation", "0"}}), 40);
  const TFrameRenderer* const renderer = &run.Renderer();
  ASSERT_EQ(run.Error, "");
  const std::string root = renderer->Files().RootName();
  EXPECT_LT(root.size(), name.size());
  // The shortened root must be the start of the original name, not a replacement for it.
  EXPECT_EQ(name.compare(0, root.size(), root), 0);
  // Behind the first 7 bytes each letter takes two, so an odd remainder would mean that a letter
  // was split and the name is no longer valid UTF-8.
  EXPECT_EQ((root.size() - 7) % 2, 0u) << "cut inside a character";
  const fs::path folder = run.Outcome.OutputFolder;
  const std::vector<std::string> files = FileNamesIn(folder);
  ASSERT_EQ(files.size(), 2u * static_cast<std::size_t>(run.FramesDone) + 1);  // frames, thumbnails, index.html
  for (const std::string& file : files) EXPECT_LE(file.size(), 255u) << file;
  const std::vector<std::string> lines = CrLfLines(FileText(folder / "index.html"));
  ASSERT_EQ(lines.size(), 8u);
  // Letters that windows-1252 lacks become decimal references, here U+65E5 as 26085 and U+672C as
  // 26412, while each accented letter becomes the single byte E9.
  EXPECT_NE(lines[0].find("<title>Kesta - &#26085;&#26412; \xE9\xE9"), std::string::npos);
  for (std::int32_t k = 0; k < 3; ++k) {
    std::string href, src;
    ASSERT_TRUE(LinkTargets(lines[3 + k], href, src)) << lines[3 + k];
    EXPECT_EQ(PercentDecoded(href), root + std::to_string(k) + ".jpg");
    EXPECT_TRUE(fs::is_regular_file(folder / PercentDecoded(href)));
    EXPECT_TRUE(fs::is_regular_file(folder / PercentDecoded(src)));
  }
}

// Makes a folder in the run's output folder, where the file of that name was
// to go, once the given frame is done.
std::function<void(const TFrameRenderer&, std::int32_t)> BlockAfterFrame(std::int32_t frame, fs::path name) {
  // Both values are captured by copy because the returned function runs after this call has ended.
  // create_directories makes missing parents too, so a nested name leaves a folder that is not
  // empty.
  return [frame, name](const TFrameRenderer& renderer, std::int32_t done) {
    if (done == frame) fs::create_directories(renderer.Files().OutputFolder() / name);
  };
}

TEST(IndexPageFailureTest, AnUnwritableThumbnailEndsTheRunButThePageIsWritten) {
  const fs::path movie = MovieCopy(SharedTestMovie("page", "avi-mpeg4", 120), "page_thumb", "trip.avi");
  TFileSource source;
  // The block goes in after capture 1, so captures 0 and 1 are complete and capture 2 fails on its
  // thumbnail, after trip02.jpg was written.
  const MovieRun run = RunRenderer(TFrameRenderer::CreateRenderer(kRendererHTMLIndexPage), source, movie,
                                   SettingsWith({{"IndexLocation", "0"}}), 10, BlockAfterFrame(1, "tmb_trip02.jpg"));
  // The run's pages are kept beside the result folder, named for the failure.
  const fs::path folder = movie.parent_path() / "Index of trip (failed)";
  // The message must give the path under the folder's final "(failed)" name, so that a user can
  // find it.
  EXPECT_NE(run.Error.find((folder / "tmb_trip02.jpg").string()), std::string::npos) << run.Error;
  EXPECT_EQ(run.FramesDone, 2);
  EXPECT_FALSE(fs::exists(movie.parent_path() / "Index of trip"));
  EXPECT_TRUE(fs::is_regular_file(folder / "trip02.jpg"));
  const std::vector<std::string> lines = CrLfLines(FileText(folder / "index.html"));
  // Two linked frames plus the five other lines. The third picture is on disk but gets no link,
  // since its capture was not completed.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[4], "<a href=\"trip01.jpg\" title=\"00:00:00\"><img border=\"0\" src=\"tmb_trip01.jpg\"></a>");
  EXPECT_EQ(run.Outcome.ResultPath, folder / "index.html");
}

// Unlike a failed thumbnail, a failed full-size picture does not stop the run: Error stays empty
// and all three captures count as done. The loss shows in WriteFailures and in the folder's
// "(failed)" name.
TEST(IndexPageFailureTest, AFrameWhoseFileWasNotWrittenIsNotLinked) {
  const fs::path movie = MovieCopy(SharedTestMovie("page", "avi-mpeg4", 120), "page_frame", "trip.avi");
  TFileSource source;
  const MovieRun run = RunRenderer(TFrameRenderer::CreateRenderer(kRendererHTMLIndexPage), source, movie,
                                   SettingsWith({{"IndexLocation", "0"}}), 40, BlockAfterFrame(0, "trip1.jpg"));
  EXPECT_EQ(run.Error, "");
  EXPECT_EQ(run.FramesDone, 3);
  const fs::path folder = movie.parent_path() / "Index of trip (failed)";
  ASSERT_EQ(run.Outcome.WriteFailures.size(), 1u);
  EXPECT_EQ(run.Outcome.WriteFailures[0].Path, folder / "trip1.jpg");
  const std::vector<std::string> lines = CrLfLines(FileText(folder / "index.html"));
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[3], "<a href=\"trip0.jpg\" title=\"00:00:00\"><img border=\"0\" src=\"tmb_trip0.jpg\"></a>");
  // The line of capture 2 follows that of capture 0 directly, and the numbering keeps its gap. A
  // capture at frame 80, for instance, starts at 2.67 seconds and is shown as 00:00:02.
  EXPECT_EQ(lines[4], "<a href=\"trip2.jpg\" title=\"00:00:02\"><img border=\"0\" src=\"tmb_trip2.jpg\"></a>");
}

TEST(IndexPageFailureTest, AnUnwritablePageIsAnErrorAndLeavesNoPartialFile) {
  const fs::path movie = MovieCopy(SharedTestMovie("page", "avi-mpeg4", 120), "page_blocked", "trip.avi");
  TFileSource source;
  // The blocking folder holds another folder, so a plain remove of "index.html" fails as well and
  // the page cannot take its place.
  const MovieRun run = RunRenderer(TFrameRenderer::CreateRenderer(kRendererHTMLIndexPage), source, movie,
                                   SettingsWith({{"IndexLocation", "0"}}), 40,
                                   BlockAfterFrame(0, fs::path("index.html") / "occupied"));
  const fs::path folder = movie.parent_path() / "Index of trip (failed)";
  EXPECT_NE(run.Error.find((folder / "index.html").string()), std::string::npos) << run.Error;
  EXPECT_TRUE(run.Outcome.ResultPath.empty());
  // The "index.html" listed here is the blocking folder, not a page. The exact list shows that the
  // pictures stay and that no temporary page file is left beside them.
  EXPECT_EQ(FileNamesIn(folder),
            (std::vector<std::string>{"index.html", "tmb_trip0.jpg", "tmb_trip1.jpg", "tmb_trip2.jpg", "trip0.jpg",
                                      "trip1.jpg", "trip2.jpg"}));
}

}  // namespace
}  // namespace kesta
