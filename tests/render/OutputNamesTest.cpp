/*
 * Checks how output file names are made: the root name from a movie path, its cut to a byte limit
 * without splitting a UTF-8 character, and the zero-filled index. Small tables of cases hold most
 * of the rules.
 */
#include "render/OutputNames.h"

#include <gtest/gtest.h>

#include <string>

#include "core/Utf8.h"

namespace kesta {
namespace {

// A name that is nothing but an extension, such as ".avi", leaves an empty root.
TEST(OutputNamesTest, RootNameDropsFolderAndLastExtensionOnly) {
  const struct {
    const char* path;
    const char* root;
  } cases[] = {
      {"/movies/trip.2008.avi", "trip.2008"},
      {"/movies/movie.part1.avi", "movie.part1"},
      {"/movies/clip", "clip"},
      {"clip.mpg", "clip"},
      {"/movies/trip #2 50% & <b>.avi", "trip #2 50% & <b>"},
      {"/movies/.avi", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(RootNameOf(c.path), c.root) << c.path;
}

TEST(OutputNamesTest, LongRootNameIsCutOnACharacterBoundary) {
  std::string name;
  while (name.size() < 400) name += "\xC3\xA9";  // é, two bytes each
  const std::string root = RootNameOf("/movies/" + name + ".avi");
  EXPECT_LE(root.size(), kMaxRootNameBytes);
  // Characters of two bytes can cost at most one byte below the limit.
  EXPECT_GE(root.size(), kMaxRootNameBytes - 1);
  EXPECT_EQ(root.size() % 2, 0u) << "cut inside a two-byte character";
  EXPECT_EQ(name.compare(0, root.size(), root), 0);
  // The longest names made from it still fit a file system name.
  const std::string digits(10, '9');
  // Ten digits are the most a 32-bit index can have. The collage name adds 23 bytes to the root,
  // the thumbnail name 18.
  EXPECT_LE((root + "_Collage_" + digits + ".jpg").size(), kMaxFileNameBytes);
  EXPECT_LE(("tmb_" + root + digits + ".jpg").size(), kMaxFileNameBytes);
}

TEST(OutputNamesTest, Utf8PrefixNeverSplitsASequence) {
  // The literal is split because "b" is a hex digit and would be read as part of the escape before
  // it.
  const std::string text = "a\xE2\x82\xAC" "b";  // a € b
  EXPECT_EQ(Utf8Prefix(text, 1), "a");
  EXPECT_EQ(Utf8Prefix(text, 2), "a");
  EXPECT_EQ(Utf8Prefix(text, 3), "a");
  EXPECT_EQ(Utf8Prefix(text, 4), "a\xE2\x82\xAC");
  EXPECT_EQ(Utf8Prefix(text, 9), text);
}

// The width comes from the total, not from the highest index: 9 of 10 gives "09". The plain flag
// turns the filling off.
TEST(OutputNamesTest, IndexTextFillsToTheDigitsOfTheTotal) {
  const struct {
    std::int32_t index, total;
    bool plain;
    const char* text;
  } cases[] = {
      {0, 50, false, "00"},  {49, 50, false, "49"}, {8, 9, false, "8"},   {0, 100, false, "000"},
      {99, 100, false, "099"}, {9, 10, false, "09"}, {0, 1, false, "0"},  {11, 12, true, "11"},
      {0, 100, true, "0"},   {2, 13, false, "02"},
  };
  for (const auto& c : cases) EXPECT_EQ(IndexText(c.index, c.total, c.plain), c.text) << c.index << "/" << c.total;
}

}  // namespace
}  // namespace kesta
