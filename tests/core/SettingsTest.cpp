#include <gtest/gtest.h>

#include "core/SettingKeys.h"
#include "core/Settings.h"

namespace kesta {
namespace {

TEST(SettingsTest, KeepsOrderAndDuplicatesAndFindsTheFirstIgnoringCase) {
  TSettings settings;
  settings.Add("Renderer", "1", "0");
  settings.Add("Watermark", "", "");
  settings.Add("renderer", "2", "0");
  EXPECT_EQ(settings.Names(), (std::vector<std::string>{"Renderer", "Watermark", "renderer"}));
  EXPECT_EQ(settings.ReadValue("RENDERER"), "1");
  EXPECT_EQ(settings.ReadValue("Watermark"), "");  // present but empty: no fallback
  EXPECT_EQ(settings.ReadValue("Missing"), "");
  settings.Clear();
  EXPECT_TRUE(settings.Names().empty());
  EXPECT_TRUE(settings.Values().empty());
  EXPECT_TRUE(settings.Fallbacks().empty());
  EXPECT_EQ(settings.ReadValue("Renderer"), "");
}

TEST(SettingsTest, TheTableHoldsThe26KeysInOrderWithDefaultsAndFallbacks) {
  const struct { const char* key; const char* def; const char* fallback; } expected[] = {
      {"Renderer", "1", "0"}, {"IndexEveryCount", "2", "5"}, {"IndexEveryUnit", "0", "0"},
      {"FrameWidth", "320", "320"}, {"FrameHeight", "240", "240"}, {"AvoidIndexingStartEnd", "1", "0"},
      {"Avoidance", "3", "3"}, {"IndexLocation", "1", "0"}, {"OutputQuality", "0", "0"},
      {"FileType", "0", "0"}, {"Collage", "0", "0"}, {"RowsPerPage", "4", "32"},
      {"ActivateWatermark", "0", "0"}, {"CloseOnTray", "0", "0"}, {"CheckForUpdates", "1", "1"},
      {"Watermark", "Made with Kesta", ""}, {"WatermarkPosition", "1", ""}, {"FrameCounterWatermark", "0", "0"},
      {"Resampler", "1", "0"}, {"ThumbnailSizeType", "0", "0"}, {"ThumbSize", "50", "25"},
      {"ThumbWidth", "120", "120"}, {"PicturesPerRow", "4", "4"}, {"PageBackColor", "$FFFFFF", "4"},
      {"Description", "", ""}, {"PickRandom", "0", "0"},
  };
  const auto keys = SettingKeys();
  ASSERT_EQ(keys.size(), std::size(expected));
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(keys[i].Key, expected[i].key) << i;
    EXPECT_EQ(keys[i].Default, expected[i].def) << expected[i].key;
    EXPECT_EQ(keys[i].Fallback, expected[i].fallback) << expected[i].key;
  }
}

TEST(SettingsTest, ListDefaultsNameAnItemAndRangesHoldTheirDefaults) {
  for (const SettingKey& key : SettingKeys()) {
    if (key.Form == ValueForm::ListBox) {
      const int position = std::stoi(std::string(key.Default));
      EXPECT_LT(position, static_cast<int>(key.Items.size())) << key.Key;
    }
    if (key.Range) {
      const int value = std::stoi(std::string(key.Default));
      EXPECT_GE(value, key.Range->Min) << key.Key;
      EXPECT_LE(value, key.Range->Max) << key.Key;
    }
  }
  EXPECT_EQ(FindSettingKey("framewidth")->Range->Max, 5000);
  EXPECT_EQ(FindSettingKey("Resampler")->Items[1], "Box (Fastest)");
  EXPECT_EQ(FindSettingKey("WatermarkPosition")->Items[0], "BotomRight");
  EXPECT_EQ(FindSettingKey("nothing"), nullptr);
}

TEST(SettingsTest, FirstRunStoreRefillsToExactly26Entries) {
  TSettings settings;
  StoreFirstRunSettings(settings);
  StoreFirstRunSettings(settings);
  EXPECT_EQ(settings.Names().size(), 26u);
  EXPECT_EQ(settings.ReadValue("Renderer"), "1");
  EXPECT_EQ(settings.ReadValue("IndexEveryUnit"), "0");
  EXPECT_EQ(settings.ReadValue("PageBackColor"), "$FFFFFF");
  EXPECT_EQ(settings.ReadValue("Watermark"), "Made with Kesta");
}

}  // namespace
}  // namespace kesta
