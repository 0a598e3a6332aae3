#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "core/Error.h"
#include "render/HTMLCSSRenderer.h"
#include "render/HTMLRenderer.h"
#include "render/ThirdPartyRenderer.h"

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
  for (const std::int32_t other : {7, -1, 1000}) {
    const auto renderer = TFrameRenderer::CreateRenderer(other);
    EXPECT_TRUE(IsA<TFileRenderer>(*renderer) && !IsA<TThumbnailRenderer>(*renderer) && !IsA<THTMLRenderer>(*renderer))
        << other;
  }
  EXPECT_TRUE(TFrameRenderer::CreateRenderer(2)->PlainIndexNumbers());
  EXPECT_FALSE(TFrameRenderer::CreateRenderer(1)->PlainIndexNumbers());
}

TEST(RendererSettingsTest, DefaultsBeforeSettings) {
  const auto renderer = TFrameRenderer::CreateRenderer(0);
  EXPECT_EQ(renderer->WatermarkText(), "Made with Kesta");
  EXPECT_EQ(renderer->FileExt(), ".jpg");
  EXPECT_TRUE(renderer->WatermarkEachFrame());
  EXPECT_EQ(renderer->Quality(), 0);
  EXPECT_EQ(renderer->Kernel(), nullptr);
}

TEST(RendererSettingsTest, QualityAndFileType) {
  const struct {
    const char* quality;
    std::int32_t expected;
  } qualities[] = {{"0", 85}, {"1", 100}, {"2", 60}, {"3", 25}, {"4", 10}, {"7", 85}, {"-1", 85}};
  for (const auto& q : qualities) EXPECT_EQ(Configured({{"OutputQuality", q.quality}})->Quality(), q.expected) << q.quality;

  const struct {
    const char* type;
    const char* ext;
  } types[] = {{"0", ".jpg"}, {"1", ".png"}, {"2", ".gif"}, {"3", ".jpg"}, {"-1", ".jpg"}};
  for (const auto& t : types) EXPECT_EQ(Configured({{"FileType", t.type}})->FileExt(), t.ext) << t.type;
}

TEST(RendererSettingsTest, ResolutionKernelCaptionsAndColour) {
  const auto renderer = Configured({{"FrameWidth", "640"}, {"FrameHeight", "360"}, {"Resampler", "1"},
                                    {"ActivateWatermark", "1"}, {"Watermark", "Mine"}, {"WatermarkPosition", "7"},
                                    {"FrameCounterWatermark", "2"}, {"Description", "a\r\nb"},
                                    {"PageBackColor", "$0000FF"}});
  EXPECT_EQ(renderer->FrameWidth(), 640);
  EXPECT_EQ(renderer->FrameHeight(), 360);
  EXPECT_DOUBLE_EQ(renderer->Aspect(), 0.5625);
  ASSERT_NE(renderer->Kernel(), nullptr);
  EXPECT_EQ(renderer->Kernel()->Name(), "Box");
  EXPECT_TRUE(renderer->ActivateWatermark());
  EXPECT_EQ(renderer->WatermarkText(), "Mine");
  EXPECT_EQ(renderer->WatermarkPosition(), 7);
  EXPECT_EQ(renderer->FrameCounter(), 2);
  EXPECT_EQ(renderer->Description(), "a\r\nb");
  EXPECT_EQ(renderer->PageBackColor(), 0x0000FFu);
  // Before any grab the frame is black at the output size.
  EXPECT_EQ(renderer->Frame(), Bitmap32(640, 360, 0xFF000000u));

  EXPECT_EQ(Configured({{"Resampler", "13"}})->Kernel()->Name(), "Lanczos");
  EXPECT_DOUBLE_EQ(Configured({{"FrameWidth", "0"}})->Aspect(), 0.75);
}

TEST(RendererSettingsTest, ThumbnailSizeAndCollageGrid) {
  const auto percent = Configured({{"ThumbnailSizeType", "0"}, {"ThumbSize", "25"}, {"ThumbWidth", "999"}});
  EXPECT_EQ(percent->ThumbWidth(), 80);
  EXPECT_EQ(percent->ThumbHeight(), 60);
  const auto pixels = Configured({{"FrameWidth", "720"}, {"FrameHeight", "576"}, {"ThumbnailSizeType", "1"},
                                  {"ThumbWidth", "120"}, {"ThumbSize", "999"}});
  EXPECT_EQ(pixels->ThumbWidth(), 120);
  EXPECT_EQ(pixels->ThumbHeight(), 96);
  const auto other = Configured({{"ThumbnailSizeType", "5"}, {"ThumbSize", "50"}});
  EXPECT_EQ(other->ThumbnailSizeType(), 0);
  EXPECT_EQ(other->ThumbWidth(), 160);
  const auto portrait = Configured({{"FrameWidth", "240"}, {"FrameHeight", "320"}, {"ThumbSize", "50"}});
  EXPECT_EQ(portrait->ThumbWidth(), 90);
  EXPECT_EQ(portrait->ThumbHeight(), 120);

  const auto collage = Configured({{"Collage", "1"}, {"RowsPerPage", "4"}, {"PicturesPerRow", "4"}});
  EXPECT_TRUE(collage->Collage());
  EXPECT_FALSE(collage->WatermarkEachFrame());
  EXPECT_EQ(collage->PicturesPerPage(), 16);
  EXPECT_EQ(collage->Geometry().PageWidth, 832);
  EXPECT_EQ(collage->Geometry().PageHeight, 624);
  collage->SetFrameTotal(40);
  EXPECT_EQ(collage->PageCount(), 3);
  EXPECT_EQ(collage->LastPageCount(), 8);
  collage->SetFrameTotal(16);
  EXPECT_EQ(collage->PageCount(), 1);
  EXPECT_EQ(collage->LastPageCount(), 0);

  const auto empty_grid = Configured({{"RowsPerPage", "0"}, {"PicturesPerRow", "-3"}});
  EXPECT_EQ(empty_grid->PicturesPerPage(), 1);
  empty_grid->SetFrameTotal(5);
  EXPECT_EQ(empty_grid->PageCount(), 5);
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
