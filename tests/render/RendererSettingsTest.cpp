/*
 * Checks how settings stored as text become RendererSettings, and how a renderer number becomes a
 * writer class. Most cases go through Configured, which makes a plan for one output form with an
 * empty TFileInfo, so no movie is needed, and keeps only the plan's output part. Three rules recur
 * in the expected values: a number outside a list falls back to a default, a number outside an
 * edit field's limits is clamped, and text that is no number raises an Error.
 */
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "core/CaptureSchedule.h"
#include "core/Error.h"
#include "core/SettingKeys.h"
#include "media/FileInfo.h"
#include "render/FrameComposer.h"
#include "render/OutputForms.h"
#include "render/HTMLCSSRenderer.h"
#include "render/IndexPlan.h"
#include "render/HTMLRenderer.h"
#include "render/ThirdPartyRenderer.h"
#include "render/WebThumbnailsRenderer.h"

namespace kesta {
namespace {

// What the plan of an output form makes of the settings.
RendererSettings Configured(std::vector<std::pair<std::string, std::string>> values,
                            std::int32_t kind = kRendererFileSequence) {
  // The list is taken by value so that the output form can be added without touching the caller's
  // copy.
  values.emplace_back("Renderer", std::to_string(kind));
  return PlanIndex(SettingsWith(values), TFileInfo(), {}).Output;
}

std::string KernelName(const RendererSettings& settings) {
  const TCaptionFont font;
  // The name is copied into a string because the composer is a temporary that is gone when the
  // statement ends.
  return std::string(FrameComposer(settings, font).Kernel().Name());
}

template <typename T>
bool IsA(const TFrameRenderer& renderer) {
  // Also true for classes derived from T, so a match alone does not prove the exact class. The
  // plain file form therefore needs the negative checks in the factory test as well.
  return dynamic_cast<const T*>(&renderer) != nullptr;
}

TEST(RendererSettingsTest, FactoryMapsTheRendererSetting) {
  EXPECT_TRUE(IsA<TFileRenderer>(*TFrameRenderer::CreateRenderer(0)));
  EXPECT_FALSE(IsA<TThumbnailRenderer>(*TFrameRenderer::CreateRenderer(0)));
  EXPECT_FALSE(IsA<THTMLRenderer>(*TFrameRenderer::CreateRenderer(0)));
  EXPECT_TRUE(IsA<THTMLPageRenderer>(*TFrameRenderer::CreateRenderer(1)));
  EXPECT_TRUE(IsA<THTMLCSSRenderer>(*TFrameRenderer::CreateRenderer(2)));
  EXPECT_TRUE(IsA<THTMLGalleryRenderer>(*TFrameRenderer::CreateRenderer(3)));
  EXPECT_TRUE(IsA<THTMLFlashRenderer>(*TFrameRenderer::CreateRenderer(4)));
  EXPECT_TRUE(IsA<THTMLFlashSlideshowRenderer>(*TFrameRenderer::CreateRenderer(5)));
  EXPECT_TRUE(IsA<T3rdPartyRenderer>(*TFrameRenderer::CreateRenderer(6)));
  EXPECT_TRUE(IsA<TWebThumbnailsRenderer>(*TFrameRenderer::CreateRenderer(7)));
  // A value no row has (the first after the table's last, a negative one) gives the first form.
  for (const std::int32_t other : {static_cast<std::int32_t>(OutputForms().size()), -1, 1000}) {
    const auto renderer = TFrameRenderer::CreateRenderer(other);
    EXPECT_TRUE(IsA<TFileRenderer>(*renderer) && !IsA<TThumbnailRenderer>(*renderer) && !IsA<THTMLRenderer>(*renderer))
        << other;
  }
}

// The names the code gives list positions, and the lists indexed by them, against the key table.
TEST(RendererSettingsTest, NamedPositionsFollowTheKeyTable) {
  const auto item = [](SettingId id, std::int32_t position) {
    return KeyOf(id).Items[static_cast<std::size_t>(position)];
  };
  // Stored settings hold positions, so inserting or moving an item in the key table changes what
  // the later numbers mean. These lines fail when the constants and the table drift apart.
  EXPECT_EQ(item(SettingId::Renderer, kRendererFileSequence), "File Sequence");
  EXPECT_EQ(item(SettingId::Renderer, kRendererHTMLIndexPage), "HTML Index Page");
  EXPECT_EQ(item(SettingId::Renderer, kRendererWebGallery), "Web Gallery");
  // The leading semicolon is part of the item's text in the table and belongs in the comparison.
  EXPECT_EQ(item(SettingId::Renderer, kRendererGalleryDirectLinks), ";Web Gallery with Direct Links");
  EXPECT_EQ(item(SettingId::Renderer, kRendererFlashGallery), ";Flash Gallery");
  EXPECT_EQ(item(SettingId::Renderer, kRendererFlashSlideshow), ";Flash Slideshow");
  EXPECT_EQ(item(SettingId::Renderer, kRendererThirdParty), ";3-rd Party Plugins");
  EXPECT_EQ(item(SettingId::Renderer, kRendererWebThumbnails), "Web Thumbnails");
  EXPECT_EQ(item(SettingId::IndexLocation, kLocationSourceFolder), "Subfolder where the source file is located");
  EXPECT_EQ(item(SettingId::IndexLocation, kLocationDesktop), "Desktop");
  EXPECT_EQ(item(SettingId::IndexLocation, kLocationDocuments), "My Documents");
  EXPECT_EQ(item(SettingId::IndexLocation, kLocationTemp), "System Temporary Folder");
  EXPECT_EQ(item(SettingId::IndexLocation, kLocationCustom), ";Custom");
  EXPECT_EQ(item(SettingId::IndexEveryUnit, kUnitPercent), "Percent");
  EXPECT_EQ(item(SettingId::IndexEveryUnit, kUnitSecond), "Second");
  EXPECT_EQ(item(SettingId::IndexEveryUnit, kUnitMinute), "Minute");
  EXPECT_EQ(item(SettingId::IndexEveryUnit, kUnitFrame), "Frame");
  EXPECT_EQ(item(SettingId::IndexEveryUnit, kUnitHour), "Hour");
  EXPECT_EQ(item(SettingId::FrameCounterWatermark, static_cast<std::int32_t>(FrameCounterKind::Time)), "Time");
  EXPECT_EQ(item(SettingId::FrameCounterWatermark, static_cast<std::int32_t>(FrameCounterKind::FrameNumber)),
            "Frame Number");
  EXPECT_EQ(item(SettingId::ThumbnailSizeType, static_cast<std::int32_t>(ThumbnailSizing::Pixels)),
            "Horizontal Pixels (Width)");
  // The quality table is indexed by the list position, so it needs exactly one entry for each
  // item.
  EXPECT_EQ(kEncoderQualities.size(), KeyOf(SettingId::OutputQuality).Items.size());
}

TEST(RendererSettingsTest, DefaultsBeforeSettings) {
  const RendererSettings settings;
  EXPECT_EQ(settings.WatermarkText, "Made with Kesta");
  EXPECT_EQ(settings.FileExt, ".jpg");
  EXPECT_FALSE(settings.Collage);
  // This field holds the encoder's quality, not the list position. It is 0 only until settings are
  // read; position "0" then turns it into 85, as the next test shows.
  EXPECT_EQ(settings.Quality, 0);
}

TEST(RendererSettingsTest, QualityAndFileType) {
  const struct {
    const char* quality;
    std::int32_t expected;
  } qualities[] = {{"0", 85}, {"1", 100}, {"2", 60}, {"3", 25}, {"4", 10}, {"7", 85}, {"-1", 85}};
  for (const auto& q : qualities) EXPECT_EQ(Configured({{"OutputQuality", q.quality}}).Quality, q.expected) << q.quality;

  const struct {
    const char* type;
    // The file type follows the same rule: -1 and 1000 both give the extension of position 0
    // instead of being clamped to the last one.
    const char* ext;
  } types[] = {{"0", ".jpg"}, {"1", ".png"}, {"2", ".gif"}, {"-1", ".jpg"}, {"1000", ".jpg"}};
  for (const auto& t : types) EXPECT_EQ(Configured({{"FileType", t.type}}).FileExt, t.ext) << t.type;
}

TEST(RendererSettingsTest, ResolutionKernelCaptionsAndColour) {
  const auto renderer = Configured({{"FrameWidth", "640"}, {"FrameHeight", "360"}, {"Resampler", "1"},
                                    {"ActivateWatermark", "1"}, {"Watermark", "Mine"}, {"WatermarkPosition", "7"},
                                    {"FrameCounterWatermark", "2"}, {"Description", "a\r\nb"},
                                    {"PageBackColor", "$0000FF"}});
  EXPECT_EQ(renderer.FrameWidth, 640);
  EXPECT_EQ(renderer.FrameHeight, 360);
  // Aspect is height over width, 360 / 640 = 0.5625, not the more common width over height.
  EXPECT_DOUBLE_EQ(renderer.Aspect, 0.5625);
  EXPECT_EQ(KernelName(renderer), "Box");
  EXPECT_TRUE(renderer.ActivateWatermark);
  EXPECT_EQ(renderer.WatermarkText, "Mine");
  EXPECT_EQ(renderer.WatermarkPosition, 7);
  EXPECT_EQ(renderer.FrameCounter, FrameCounterKind::FrameNumber);
  EXPECT_EQ(renderer.Description, "a\r\nb");
  // The dollar sign marks hexadecimal digits, and the value is kept as written, with no swap of
  // the colour bytes.
  EXPECT_EQ(renderer.PageBackColor, 0x0000FFu);

  EXPECT_EQ(KernelName(Configured({{"Resampler", "13"}})), "Lanczos");
  // Numbers outside an edit field's limits are brought within them.
  const auto clamped = Configured({{"FrameWidth", "0"}, {"FrameHeight", "9000"}});
  // Edit fields are clamped where list positions fall back: 0 rises to the lower limit of 1 and
  // 9000 drops to 5000.
  EXPECT_EQ(clamped.FrameWidth, 1);
  EXPECT_EQ(clamped.FrameHeight, 5000);
}

TEST(RendererSettingsTest, ThumbnailSizeAndCollageGrid) {
  // In percent mode ThumbWidth is ignored, which the odd 999 would reveal. A quarter of the
  // default 320 x 240 frame is 80 x 60.
  const auto percent = Configured({{"ThumbnailSizeType", "0"}, {"ThumbSize", "25"}, {"ThumbWidth", "999"}});
  EXPECT_EQ(percent.ThumbWidth, 80);
  EXPECT_EQ(percent.ThumbHeight, 60);
  // In pixel mode ThumbSize is the ignored one. The height follows the frame's shape: 120 * 576 /
  // 720 = 96.
  const auto pixels = Configured({{"FrameWidth", "720"}, {"FrameHeight", "576"}, {"ThumbnailSizeType", "1"},
                                  {"ThumbWidth", "120"}, {"ThumbSize", "999"}});
  EXPECT_EQ(pixels.ThumbWidth, 120);
  EXPECT_EQ(pixels.ThumbHeight, 96);
  // Sizing type 5 is not in the list and is read as percent, so half of the default width of 320
  // gives 160.
  const auto other = Configured({{"ThumbnailSizeType", "5"}, {"ThumbSize", "50"}});
  EXPECT_EQ(other.ThumbnailSizeType, ThumbnailSizing::PercentOfOutput);
  EXPECT_EQ(other.ThumbWidth, 160);
  // An upright frame is not simply halved to 120 x 160. Half the frame width, 120, ends up as the
  // height, and the width follows from the shape: 120 * 240 / 320 = 90.
  const auto portrait = Configured({{"FrameWidth", "240"}, {"FrameHeight", "320"}, {"ThumbSize", "50"}});
  EXPECT_EQ(portrait.ThumbWidth, 90);
  EXPECT_EQ(portrait.ThumbHeight, 120);

  const auto collage = Configured({{"Collage", "1"}, {"RowsPerPage", "4"}, {"PicturesPerRow", "4"}});
  EXPECT_TRUE(collage.Collage);
  // Only a folder of files stacks its frames in pages.
  EXPECT_FALSE(Configured({{"Collage", "1"}}, kRendererHTMLIndexPage).Collage);
  EXPECT_FALSE(Configured({{"Collage", "1"}}, kRendererWebThumbnails).Collage);
  // The third-party form keeps the collage flag, unlike the two web forms above.
  EXPECT_TRUE(Configured({{"Collage", "1"}}, kRendererThirdParty).Collage);
  EXPECT_EQ(collage.PicturesPerPage, 16);
  // Over the grid of 4 by 4, a page of 832 x 624 gives each picture a share of 208 x 156 pixels.
  EXPECT_EQ(collage.Geometry.PageWidth, 832);
  EXPECT_EQ(collage.Geometry.PageHeight, 624);

  // Zero rows and a negative row length still give a page of one picture, so PicturesPerPage can
  // serve as a divisor.
  const auto empty_grid = Configured({{"RowsPerPage", "0"}, {"PicturesPerRow", "-3"}});
  EXPECT_EQ(empty_grid.PicturesPerPage, 1);
}

TEST(RendererSettingsTest, ATextThatIsNoNumberStopsTheRun) {
  // The keys mix list positions, edit fields, a switch and a colour, and all of them must report
  // bad text with the same message. A failed check does not end the loop, so the remaining keys
  // are still tried.
  for (const char* key : {"OutputQuality", "FrameWidth", "Resampler", "ThumbSize", "Collage", "PageBackColor"}) {
    try {
      Configured({{key, "abc"}});
      ADD_FAILURE() << key << " accepted abc";
    } catch (const Error& error) {
      EXPECT_STREQ(error.what(), "'abc' is not a valid integer value") << key;
    }
  }
  // A leading dollar sign is not enough; the digits after it must be hexadecimal too.
  EXPECT_THROW(Configured({{"PageBackColor", "$XYZ"}}), Error);
}

}  // namespace
}  // namespace kesta
