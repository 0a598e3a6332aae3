/*
 * Checks small helpers for sizes, percentages, names and lists, then the platform functions for
 * tracing, opening documents and finding folders. The platform tests work on state shared by the
 * whole process: the trace sink, the document opener and environment variables. Setting a sink or
 * opener returns the previous one, which the test keeps and installs again when done.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/Format.h"
#include "core/Globals.h"
#include "core/Platform.h"

namespace kesta {
namespace {

TEST(GlobalsTest, SizeTextThresholds) {
  SetDecimalSeparator('.');
  const struct { std::int64_t size; const char* text; } cases[] = {
      {-5, "-5 Bytes"},          {0, "0 Bytes"},
      {1024, "1024 Bytes"},      {1025, "1.00 KB"},
      {1536, "1.50 KB"},         {1048576, "1024.00 KB"},
      {1048577, "1.00 MB"},      {1073741824, "1024.00 MB"},
      {1073741825, "1.00 GB"},   {5368709120, "5.00 GB"},
  };
  for (const auto& c : cases) EXPECT_EQ(SizeText(c.size), c.text) << c.size;
}

// 5 percent of 50 is 2.5 and gives 2, while 5 percent of 70 is 3.5 and gives 4.
TEST(GlobalsTest, PercentOfRoundsHalvesToEven) {
  const struct { std::int32_t value; double percent; std::int32_t expected; } cases[] = {
      {3, 50, 2}, {5, 50, 2}, {50, 5, 2}, {70, 5, 4}, {600, 3, 18}, {600, 10, 60}, {10, 3, 0}, {0, 50, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(PercentOf(c.value, c.percent), c.expected) << c.value << " " << c.percent;
}

// Only exactly 1 takes the singular; 0 and -1 take the plural.
TEST(GlobalsTest, PluralText) {
  EXPECT_EQ(PluralText(0, "file"), "0 files");
  EXPECT_EQ(PluralText(1, "file"), "1 file");
  EXPECT_EQ(PluralText(3, "valid file"), "3 valid files");
  EXPECT_EQ(PluralText(-1, "hour"), "-1 hours");
}

// The width is a minimum: 123 in width 2 keeps all its digits.
TEST(GlobalsTest, ZeroPaddedAndSpacesToZeros) {
  const struct { std::int32_t width; std::int64_t value; const char* text; } cases[] = {
      {3, 7, "007"}, {2, 123, "123"}, {0, 5, "5"}, {5, 0, "00000"}, {10, 8589934592, "8589934592"},
  };
  for (const auto& c : cases) EXPECT_EQ(ZeroPadded(c.width, c.value), c.text);
  EXPECT_EQ(SpacesToZeros(" a b "), "0a0b0");
}

// An empty or all-blank name means the current folder. Otherwise blanks are kept, and a separator
// already at the end is not doubled.
TEST(GlobalsTest, FolderPathUsesThePlatformSeparator) {
  EXPECT_EQ(FolderPath(""), "./");
  EXPECT_EQ(FolderPath("   "), "./");
  EXPECT_EQ(FolderPath("movie"), "movie/");
  EXPECT_EQ(FolderPath("movie/"), "movie/");
  EXPECT_EQ(FolderPath(" a b "), " a b /");
}

// A text that is not in the list gives -1, also for an empty list.
TEST(GlobalsTest, ComboIndexIgnoresCase) {
  const std::vector<std::string> items = {"Percent", "Second", "Minute"};
  EXPECT_EQ(ComboIndex(items, "second"), 1);
  EXPECT_EQ(ComboIndex(items, "MINUTE"), 2);
  EXPECT_EQ(ComboIndex(items, "Hour"), -1);
  EXPECT_EQ(ComboIndex({}, "Hour"), -1);
  EXPECT_EQ(ComboIndexText(items, "percent"), "0");
  EXPECT_EQ(ComboIndexText(items, "Frames"), "-1");
}

// 7 / 3 is 2.33 and goes up to 3, while the exact 6 / 3 stays 2.
TEST(GlobalsTest, CeilDiv) {
  EXPECT_EQ(CeilDiv(7, 3), 3);
  EXPECT_EQ(CeilDiv(6, 3), 2);
  EXPECT_EQ(CeilDiv(0, 3), 0);
  EXPECT_EQ(CeilDiv(1, 16), 1);
}

// Items that begin with ';' are dropped, except at position 0. An empty item stays, and a null
// list is accepted and does nothing.
TEST(GlobalsTest, RemoveDisabledItemsKeepsTheFirstItem) {
  std::vector<std::string> list = {";first", "File Sequence", ";Flash Gallery", "", "Web Gallery", ";x"};
  RemoveDisabledItems(&list);
  EXPECT_EQ(list, (std::vector<std::string>{";first", "File Sequence", "", "Web Gallery"}));
  RemoveDisabledItems(nullptr);
}

// The sink writes to a local vector through a reference, so the previous sink must be back before
// the test returns. Without a sender, its part of the name is left out.
TEST(PlatformTest, DebugTraceNamesTheSender) {
  std::vector<std::string> lines;
  auto previous = SetDebugTraceSink([&](const std::string& text) { lines.push_back(text); });
  DebugTrace("File Source not assigned in OpenSource()", "TKestaFrameRenderer");
  DebugTrace("plain");
  SetDebugTraceSink(previous);
  EXPECT_EQ(lines, (std::vector<std::string>{"Kesta.TKestaFrameRenderer.File Source not assigned in OpenSource()",
                                             "Kesta.plain"}));
}

// The recording opener takes the path, so the test can check it without starting a viewer.
TEST(PlatformTest, OpenDocumentGoesThroughTheInstalledOpener) {
  std::vector<std::filesystem::path> opened;
  auto previous = SetDocumentOpener([&](const std::filesystem::path& p) { opened.push_back(p); });
  OpenDocument("/tmp/Index of a movie/index.html");
  SetDocumentOpener(previous);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "/tmp/Index of a movie/index.html");
}

TEST(PlatformTest, SpecialFoldersFollowTheEnvironment) {
  namespace fs = std::filesystem;
  const fs::path home = fs::temp_directory_path() / "kesta-home-test";
  fs::create_directories(home / ".config");
  // Only the desktop is listed here, so the documents folder must come from the default name under
  // HOME.
  std::ofstream(home / ".config" / "user-dirs.dirs") << "# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";
  // Copied into a string, because setenv may invalidate the pointer that getenv returned.
  const std::string old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("HOME", home.c_str(), 1);
  // With this variable unset, the configuration folder is .config under HOME, where the file above
  // was written.
  unsetenv("XDG_CONFIG_HOME");
  setenv("TMPDIR", "/var/tmp", 1);
  EXPECT_EQ(DesktopFolder(), home / "Schreibtisch");
  EXPECT_EQ(DocumentsFolder(), home / "Documents");
  EXPECT_EQ(TempFolder(), "/var/tmp");
  // With TMPDIR gone, the temporary folder falls back to /tmp.
  unsetenv("TMPDIR");
  EXPECT_EQ(TempFolder(), "/tmp");
  setenv("HOME", old_home.c_str(), 1);
  fs::remove_all(home);
}

}  // namespace
}  // namespace kesta
