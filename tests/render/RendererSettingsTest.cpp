#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "core/CaptureSchedule.h"
#include "core/Error.h"
#include "core/SettingKeys.h"
#include "render/OutputForms.h"
#include "render/HTMLCSSRenderer.h"
#include "render/HTMLRenderer.h"
#include "render/ThirdPartyRenderer.h"
#include "render/WebThumbnailsRenderer.h"

namespace kesta {
namespace {

std::unique_ptr<TFrameRenderer> Configured(const std::vector<std::pair<std::string, std::string>>& values,
                                           std::int32_t kind = kRendererFileSequence) {
  auto renderer = TFrameRenderer::CreateRenderer(kind);
  const TSettings settings = SettingsWith(values);
  renderer->ApplySettings(settings);
  return renderer;
}

template <typename T>
bool IsA(const TFrameRenderer& renderer) {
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
  EXPECT_TRUE(TFrameRenderer::CreateRenderer(2)->PlainIndexNumbers());
  EXPECT_FALSE(TFrameRenderer::CreateRenderer(1)->PlainIndexNumbers());
}

// The names the code gives list positions, and the lists indexed by them, against the key table.
TEST(RendererSettingsTest, NamedPositionsFollowTheKeyTable) {
  const auto item = [](SettingId id, std::int32_t position) {
    return KeyOf(id).Items[static_cast<std::size_t>(position)];
  };
  EXPECT_EQ(item(SettingId::Renderer, kRendererFileSequence), "File Sequence");
  EXPECT_EQ(item(SettingId::Renderer, kRendererHTMLIndexPage), "HTML Index Page");
  EXPECT_EQ(item(SettingId::Renderer, kRendererWebGallery), "Web Gallery");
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
  EXPECT_EQ(kEncoderQualities.size(), KeyOf(SettingId::OutputQuality).Items.size());
}

TEST(RendererSettingsTest, DefaultsBeforeSettings) {
  const auto renderer = TFrameRenderer::CreateRenderer(0);
  EXPECT_EQ(renderer->Settings().WatermarkText, "Made with Kesta");
  EXPECT_EQ(renderer->Settings().FileExt, ".jpg");
  EXPECT_TRUE(renderer->WatermarkEachFrame());
  EXPECT_EQ(renderer->Settings().Quality, 0);
  EXPECT_EQ(renderer->Kernel(), nullptr);
}

TEST(RendererSettingsTest, QualityAndFileType) {
  const struct {
    const char* quality;
    std::int32_t expected;
  } qualities[] = {{"0", 85}, {"1", 100}, {"2", 60}, {"3", 25}, {"4", 10}, {"7", 85}, {"-1", 85}};
  for (const auto& q : qualities) EXPECT_EQ(Configured({{"OutputQuality", q.quality}})->Settings().Quality, q.expected) << q.quality;

  const struct {
    const char* type;
    const char* ext;
  } types[] = {{"0", ".jpg"}, {"1", ".png"}, {"2", ".gif"}, {"-1", ".jpg"}, {"1000", ".jpg"}};
  for (const auto& t : types) EXPECT_EQ(Configured({{"FileType", t.type}})->Settings().FileExt, t.ext) << t.type;
}

TEST(RendererSettingsTest, ResolutionKernelCaptionsAndColour) {
  const auto renderer = Configured({{"FrameWidth", "640"}, {"FrameHeight", "360"}, {"Resampler", "1"},
                                    {"ActivateWatermark", "1"}, {"Watermark", "Mine"}, {"WatermarkPosition", "7"},
                                    {"FrameCounterWatermark", "2"}, {"Description", "a\r\nb"},
                                    {"PageBackColor", "$0000FF"}});
  EXPECT_EQ(renderer->Settings().FrameWidth, 640);
  EXPECT_EQ(renderer->Settings().FrameHeight, 360);
  EXPECT_DOUBLE_EQ(renderer->Settings().Aspect, 0.5625);
  ASSERT_NE(renderer->Kernel(), nullptr);
  EXPECT_EQ(renderer->Kernel()->Name(), "Box");
  EXPECT_TRUE(renderer->Settings().ActivateWatermark);
  EXPECT_EQ(renderer->Settings().WatermarkText, "Mine");
  EXPECT_EQ(renderer->Settings().WatermarkPosition, 7);
  EXPECT_EQ(renderer->Settings().FrameCounter, FrameCounterKind::FrameNumber);
  EXPECT_EQ(renderer->Settings().Description, "a\r\nb");
  EXPECT_EQ(renderer->Settings().PageBackColor, 0x0000FFu);

  EXPECT_EQ(Configured({{"Resampler", "13"}})->Kernel()->Name(), "Lanczos");
  // Numbers outside an edit field's limits are brought within them.
  const auto clamped = Configured({{"FrameWidth", "0"}, {"FrameHeight", "9000"}});
  EXPECT_EQ(clamped->Settings().FrameWidth, 1);
  EXPECT_EQ(clamped->Settings().FrameHeight, 5000);
}

TEST(RendererSettingsTest, ThumbnailSizeAndCollageGrid) {
  const auto percent = Configured({{"ThumbnailSizeType", "0"}, {"ThumbSize", "25"}, {"ThumbWidth", "999"}});
  EXPECT_EQ(percent->Settings().ThumbWidth, 80);
  EXPECT_EQ(percent->Settings().ThumbHeight, 60);
  const auto pixels = Configured({{"FrameWidth", "720"}, {"FrameHeight", "576"}, {"ThumbnailSizeType", "1"},
                                  {"ThumbWidth", "120"}, {"ThumbSize", "999"}});
  EXPECT_EQ(pixels->Settings().ThumbWidth, 120);
  EXPECT_EQ(pixels->Settings().ThumbHeight, 96);
  const auto other = Configured({{"ThumbnailSizeType", "5"}, {"ThumbSize", "50"}});
  EXPECT_EQ(other->Settings().ThumbnailSizeType, ThumbnailSizing::PercentOfOutput);
  EXPECT_EQ(other->Settings().ThumbWidth, 160);
  const auto portrait = Configured({{"FrameWidth", "240"}, {"FrameHeight", "320"}, {"ThumbSize", "50"}});
  EXPECT_EQ(portrait->Settings().ThumbWidth, 90);
  EXPECT_EQ(portrait->Settings().ThumbHeight, 120);

  const auto collage = Configured({{"Collage", "1"}, {"RowsPerPage", "4"}, {"PicturesPerRow", "4"}});
  EXPECT_TRUE(collage->Collage());
  EXPECT_FALSE(collage->WatermarkEachFrame());
  EXPECT_EQ(collage->Settings().PicturesPerPage, 16);
  EXPECT_EQ(collage->Settings().Geometry.PageWidth, 832);
  EXPECT_EQ(collage->Settings().Geometry.PageHeight, 624);
  EXPECT_EQ(collage->PageCount(40), 3);
  EXPECT_EQ(collage->PageCount(16), 1);

  const auto empty_grid = Configured({{"RowsPerPage", "0"}, {"PicturesPerRow", "-3"}});
  EXPECT_EQ(empty_grid->Settings().PicturesPerPage, 1);
  EXPECT_EQ(empty_grid->PageCount(5), 5);
}

TEST(RendererSettingsTest, ATextThatIsNoNumberStopsTheRun) {
  for (const char* key : {"OutputQuality", "FrameWidth", "Resampler", "ThumbSize", "Collage", "PageBackColor"}) {
    try {
      Configured({{key, "abc"}});
      ADD_FAILURE() << key << " accepted abc";
    } catch (const Error& error) {
      EXPECT_STREQ(error.what(), "'abc' is not a valid integer value") << key;
    }
  }
  EXPECT_THROW(Configured({{"PageBackColor", "$XYZ"}}), Error);
}

}  // namespace
}  // namespace kesta
