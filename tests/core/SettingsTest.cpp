/*
 * Pins down the settings store, the table of known settings and the typed readers that turn stored
 * texts into flags, numbers, list positions, colours and texts. The store keeps a name, a value
 * and a fallback for each entry, while the table says which kind of field a key is and what limits
 * or items it has. The readers combine the two: they correct a value that is out of bounds and
 * throw Error for one they cannot read. The expected table is written out in full, so a new
 * setting or a changed default needs an edit here too, and the order of its rows counts.
 */
#include <gtest/gtest.h>

#include "core/Error.h"
#include "core/SettingKeys.h"
#include "core/SettingReaders.h"
#include "core/Settings.h"
#include "support/SettingsBuilder.h"

namespace kesta {
namespace {

// Adding never replaces: "Renderer" and "renderer" stay two entries with their own spelling. A
// lookup stops at the first match, so "RENDERER" reads "1" and not the later "2".
TEST(SettingsTest, KeepsOrderAndDuplicatesAndFindsTheFirstIgnoringCase) {
  TSettings settings;
  settings.Add("Renderer", "1", "0");
  settings.Add("Watermark", "", "");
  settings.Add("renderer", "2", "0");
  EXPECT_EQ(settings.Names(), (std::vector<std::string>{"Renderer", "Watermark", "renderer"}));
  EXPECT_EQ(settings.ReadValue("RENDERER"), "1");
  EXPECT_EQ(settings.ReadValue("Watermark"), "");  // present but empty: no fallback
  // A missing name reads the same as an empty value, so ReadValue alone cannot tell the two apart.
  EXPECT_EQ(settings.ReadValue("Missing"), "");
  settings.Clear();
  EXPECT_TRUE(settings.Names().empty());
  EXPECT_TRUE(settings.Values().empty());
  EXPECT_TRUE(settings.Fallbacks().empty());
  EXPECT_EQ(settings.ReadValue("Renderer"), "");
}

TEST(SettingsTest, TheTableHoldsThe31KeysInOrderWithDefaultsAndFallbacks) {
  // Default and fallback are separate texts and may differ: IndexEveryCount starts at 2 but falls
  // back to 5.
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
      // Added later, at the end and off, so a store without them indexes as before.
      {"SkipBlankFrames", "0", "0"}, {"CollageHeader", "0", "0"}, {"QuickLook", "0", "0"},
      {"LeaveOutBlankFrames", "0", "0"}, {"CollageTimes", "0", "0"},
  };
  const auto keys = SettingKeys();
  // This must be an ASSERT, since the loop below indexes expected by the table's size and would
  // run past the array if the table were longer.
  ASSERT_EQ(keys.size(), std::size(expected));
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(keys[i].Key, expected[i].key) << i;
    EXPECT_EQ(keys[i].Default, expected[i].def) << expected[i].key;
    EXPECT_EQ(keys[i].Fallback, expected[i].fallback) << expected[i].key;
  }
}

TEST(SettingsTest, ListDefaultsNameAnItemAndRangesHoldTheirDefaults) {
  for (const SettingKey& key : SettingKeys()) {
    // The default of a list box is a position counted from zero, stored as text; std::stoi throws
    // if it does not start with a number, which fails the test as well.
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
  // Finding a key ignores case, and an unknown name gives a null pointer, so a caller with an
  // unchecked name has to test the result before using it.
  EXPECT_EQ(FindSettingKey("framewidth")->Range->Max, 5000);
  EXPECT_EQ(FindSettingKey("Resampler")->Items[1], "Box (Fastest)");
  EXPECT_EQ(FindSettingKey("WatermarkPosition")->Items[0], "BotomRight");
  EXPECT_EQ(FindSettingKey("nothing"), nullptr);
}

TEST(SettingsTest, FirstRunStoreRefillsToExactly31Entries) {
  TSettings settings;
  StoreFirstRunSettings(settings);
  // The second call must replace the entries. Add keeps duplicates, so filling without clearing
  // first would leave 62 entries.
  StoreFirstRunSettings(settings);
  EXPECT_EQ(settings.Names().size(), 31u);
  EXPECT_EQ(settings.ReadValue("Renderer"), "1");
  EXPECT_EQ(settings.ReadValue("IndexEveryUnit"), "0");
  EXPECT_EQ(settings.ReadValue("PageBackColor"), "$FFFFFF");
  EXPECT_EQ(settings.ReadValue("Watermark"), "Made with Kesta");
}

TEST(SettingsTest, EachIdNamesItsRowOfTheTable) {
  EXPECT_EQ(KeyOf(SettingId::Renderer).Key, "Renderer");
  EXPECT_EQ(KeyOf(SettingId::PageBackColor).Key, "PageBackColor");
  // Addresses are compared, so KeyOf has to return the table's own row and not a copy. PickRandom
  // is the 26th row, index 25; a row inserted before it without a matching id would shift every
  // later id to the wrong setting.
  EXPECT_EQ(&KeyOf(SettingId::PickRandom), &SettingKeys()[25]);
  EXPECT_EQ(&KeyOf(SettingId::CollageTimes), &SettingKeys().back());
}

TEST(SettingsTest, TypedReadersApplyTheTable) {
  const TSettings settings = SettingsWith({{"Collage", "2"}, {"FrameWidth", "0"}, {"FrameHeight", "7000"},
                                           {"Avoidance", "-5"}, {"Resampler", "13"}, {"IndexEveryUnit", "-1"},
                                           {"OutputQuality", "4"}, {"WatermarkPosition", "11"}, {"IndexLocation", "5"},
                                           {"PageBackColor", "$0000FF"}, {"Description", " a\r\nb "}});
  // A flag need not be 1 to be set: "2" reads as true.
  EXPECT_TRUE(ReadFlag(settings, SettingId::Collage));
  // Edit fields: the number brought within the field's limits.
  EXPECT_EQ(ReadNumber(settings, SettingId::FrameWidth), 1);
  // 7000 is cut to the upper limit of 5000, just as 0 was raised to the lower limit of 1; neither
  // is an error here.
  EXPECT_EQ(ReadNumber(settings, SettingId::FrameHeight), 5000);
  EXPECT_EQ(ReadNumber(settings, SettingId::Avoidance), 1);
  EXPECT_EQ(ReadNumber(settings, SettingId::ThumbWidth), 120);
  // List boxes: a position that is no item gives the fallback's position; without fallback it stays.
  EXPECT_EQ(ReadItem(settings, SettingId::Resampler), 0);
  // Neither -1 nor a position past the end is an item. Resampler above shows that the fallback, 0,
  // is used and not the default, 1.
  EXPECT_EQ(ReadItem(settings, SettingId::IndexEveryUnit), 0);
  EXPECT_EQ(ReadItem(settings, SettingId::OutputQuality), 4);
  EXPECT_EQ(ReadItem(settings, SettingId::WatermarkPosition), 11);
  EXPECT_EQ(ReadItem(settings, SettingId::IndexLocation), 5);  // the not offered ";Custom"
  EXPECT_EQ(ReadColour(settings, SettingId::PageBackColor), 0x0000FFu);
  // Text comes back untouched, with its outer blanks and its line end.
  EXPECT_EQ(ReadText(settings, SettingId::Description), " a\r\nb ");
}

TEST(SettingsTest, TypedReadersRefuseTextsThatAreNoNumbersAndTheWrongKind) {
  TSettings settings;
  settings.Add("FrameWidth", "wide", "320");
  // The fallback "0" does not stand in for an empty value: reading it throws.
  settings.Add("Renderer", "", "0");
  settings.Add("Collage", "1.0", "0");
  const struct {
    SettingId id;
    const char* message;
  } cases[] = {{SettingId::FrameWidth, "'wide' is not a valid integer value"},
               {SettingId::Renderer, "'' is not a valid integer value"},
               {SettingId::Collage, "'1.0' is not a valid integer value"}};
  for (const auto& c : cases) {
    try {
      // Each id goes to the reader for its own kind, so the error can only come from the text. The
      // results are dropped because only the exception matters.
      c.id == SettingId::FrameWidth ? ReadNumber(settings, c.id)
                                    : (c.id == SettingId::Renderer ? ReadItem(settings, c.id) : ReadFlag(settings, c.id));
      ADD_FAILURE() << c.message;
    } catch (const Error& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
  EXPECT_THROW(ReadNumber(settings, SettingId::Renderer), Error);
  // "1.0" would do as a text, so this Error comes from the kind of the setting and not from its
  // value.
  EXPECT_THROW(ReadText(settings, SettingId::Collage), Error);
}

// Unlike ReadNumber, which moves a number into its range, NumberWithin throws when it lies
// outside. Both limits belong to the range: 100 passes and 101 does not.
TEST(SettingsTest, NumberWithinNamesTheLimits) {
  EXPECT_EQ(NumberWithin("100", IntRange{1, 100}), 100);
  EXPECT_EQ(NumberWithin("-3", IntRange{-5, 0}), -3);
  for (const auto& [text, message] : std::vector<std::pair<std::string, std::string>>{
           {"0", "0 is not within 1 to 100"}, {"101", "101 is not within 1 to 100"}, {"x", "'x' is not a valid integer value"}}) {
    try {
      NumberWithin(text, IntRange{1, 100});
      ADD_FAILURE() << text;
    } catch (const Error& error) {
      EXPECT_EQ(error.what(), message);
    }
  }
}

}  // namespace
}  // namespace kesta
