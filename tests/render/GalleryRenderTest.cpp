/*
 * Runs the web gallery renderer over a copied 120-frame test movie and checks what it leaves on
 * disk, using gallery.xml as a reader of the gallery would. The first test takes the file prefix
 * and extension from the XML, builds the picture names from them and compares the frame number
 * read from the pixels with the positions the run reports. The second blocks one thumbnail through
 * the per-frame callback and checks what remains of the stopped run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "MovieRun.h"
#include "RenderTestSupport.h"
#include "XmlCheck.h"

namespace kesta {
namespace fs = std::filesystem;
namespace {

TEST(GalleryRenderTest, DescriptionNamesEveryFileItLists) {
  // The name holds characters that XML must escape, the sequence that would end a CDATA section,
  // and two-byte UTF-8 letters, so a value pasted raw into the XML would break parsing or read
  // back changed.
  const std::string root = "Tom & \"Jerry\" <3> ]]> \xC3\xA9t\xC3\xA9 #1";
  const fs::path movie = MovieCopy(SharedTestMovie("gallery", "avi-mpeg4", 120), "gallery", root + ".avi");
  RecordedEffects effects;
  TFileSource source;
  const std::string description = "Summer ]]> & <b>sun</b>\r\nsecond line";
  const TSettings settings = SettingsWith({{"IndexLocation", "0"}, {"Description", description}, {"Resampler", "1"},
                                           {"OutputQuality", "1"}, {"PicturesPerRow", "3"}, {"RowsPerPage", "2"},
                                           {"PageBackColor", "$0000FF"}, {"FileType", "0"}});
  const MovieRun run = RunRenderer(TFrameRenderer::CreateRenderer(kRendererWebGallery), source, movie, settings, 10);
  ASSERT_EQ(run.Error, "");
  // A step of 10 over 120 frames gives 12 captures, the number the count attribute and the loop
  // below rely on.
  ASSERT_EQ(run.FramesDone, 12);

  const fs::path folder = movie.parent_path() / ("Index of " + root);
  const fs::path xml = folder / "gallery.xml";
  EXPECT_EQ(run.Outcome.ResultPath, xml);
  const XmlCheckResult parsed = ParseXmlWithXmllint(xml);
  ASSERT_TRUE(parsed.WellFormed) << parsed.Output;
  EXPECT_EQ(XpathValue(xml, "string(/gallery/@count)"), "12");
  EXPECT_EQ(XpathValue(xml, "string(/gallery/@pics_per_row)"), "3");
  EXPECT_EQ(XpathValue(xml, "string(/gallery/@rows_per_page)"), "2");
  EXPECT_EQ(XpathValue(xml, "string(/gallery/@bk_color)"), "0000FF");
  EXPECT_EQ(XpathValue(xml, "string(/gallery/@tmb_prefix)"), "tmb_");
  // An XML parser turns CR LF into a single LF, so the text is sought with "\n" although the
  // setting held "\r\n". Searching instead of comparing allows for text around it.
  EXPECT_NE(XpathValue(xml, "string(/gallery/description)").find("Summer ]]> & <b>sun</b>\nsecond line"),
            std::string::npos);

  // A reader that follows the description finds every file, numbered without zero fill.
  const std::string prefix = XpathValue(xml, "string(/gallery/@file_prefix)");
  const std::string ext = XpathValue(xml, "string(/gallery/@file_ext)");
  EXPECT_EQ(prefix, root);
  EXPECT_EQ(ext, ".jpg");
  std::vector<std::string> expected_files{"gallery.xml"};
  for (std::int32_t i = 0; i < 12; ++i) {
    const std::string frame = prefix + std::to_string(i) + ext;
    expected_files.push_back(frame);
    expected_files.push_back("tmb_" + frame);
    EXPECT_EQ(ReadFrameNumber(ReadJpeg(folder / frame)), run.Positions[i]) << frame;
    const Bitmap32 thumb = ReadJpeg(folder / ("tmb_" + frame));
    EXPECT_EQ(thumb.Width(), 160);
    EXPECT_EQ(thumb.Height(), 120);
    EXPECT_EQ(ReadFrameNumber(thumb), run.Positions[i]) << frame;
  }
  // Names were added in capture order, but as text "10.jpg" sorts before "2.jpg", so the list must
  // be sorted before the comparison.
  std::sort(expected_files.begin(), expected_files.end());
  EXPECT_EQ(FileNamesIn(folder), expected_files);
}

TEST(GalleryRenderTest, AFailedThumbnailEndsTheRunAndTheDescriptionIsStillWritten) {
  const fs::path movie = MovieCopy(SharedTestMovie("gallery", "avi-mpeg4", 120), "gallery_fail", "trip.avi");
  RecordedEffects effects;
  TFileSource source;
  const MovieRun run = RunRenderer(TFrameRenderer::CreateRenderer(kRendererWebGallery), source, movie,
                                   SettingsWith({{"IndexLocation", "0"}, {"FileType", "1"}}), 10,
                                   [](const TFrameRenderer& renderer, std::int32_t done) {
                                     // A folder that already has the thumbnail's name makes
                                     // writing that file fail. It is made after capture 0, so the
                                     // first pair is complete and the second capture is the one
                                     // that fails.
                                     if (done == 0) fs::create_directories(renderer.Files().OutputFolder() / "tmb_trip1.png");
                                   });
  const fs::path folder = movie.parent_path() / "Index of trip (failed)";
  EXPECT_NE(run.Error.find("tmb_trip1.png"), std::string::npos) << run.Error;
  // Capture 1 does not count as done, although its full-size picture was written before the
  // thumbnail failed.
  EXPECT_EQ(run.FramesDone, 1);
  EXPECT_TRUE(fs::is_regular_file(folder / "trip1.png"));
  // The format follows the file type: a PNG signature.
  std::ifstream thumb(folder / "tmb_trip0.png", std::ios::binary);
  // Zero filling makes a missing or short file compare unequal to the signature instead of reading
  // indeterminate bytes.
  char signature[8] = {};
  thumb.read(signature, 8);
  EXPECT_EQ(std::string(signature, 8), "\x89PNG\r\n\x1A\n");
  EXPECT_TRUE(ParseXmlWithXmllint(folder / "gallery.xml").WellFormed);
  // The description lists only the capture whose frame and thumbnail were both written.
  EXPECT_EQ(XpathValue(folder / "gallery.xml", "string(/gallery/@count)"), "1");
  EXPECT_EQ(XpathValue(folder / "gallery.xml", "string(/gallery/@file_ext)"), ".png");
  EXPECT_EQ(run.Outcome.ResultPath, folder / "gallery.xml");
}

}  // namespace
}  // namespace kesta
