/*
 * Checks how a list of files is read and split into shares, and how a catalogue page writes its
 * links and durations. Most cases sit in tables, and a loop runs each one through the function
 * under test. Where an input must be refused, the call stands in a try block: ADD_FAILURE marks an
 * input that was accepted, and the catch checks the text of the UsageError.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "cli/ArchiveOptions.h"
#include "cli/CataloguePage.h"
#include "cli/UsageError.h"
#include "cli/WorkList.h"

namespace kesta {
namespace {
using namespace std::string_literals;

// "/lists" is passed as the list's folder, so a relative name comes back starting with "/lists/"
// while an absolute one keeps its own path.
std::vector<std::string> Read(const std::string& text, bool null_separated) {
  std::istringstream in(text);
  return ReadWorkList(in, "/lists", null_separated);
}

TEST(WorkList, ReadsNamesRelativeToTheListsFolder) {
  struct Case {
    std::string text;
    bool null_separated;
    std::vector<std::string> files;
  };
  // With line ends as separators, the blank line and the '#' line give no entry, the '\r' before
  // '\n' is dropped, and the last name counts without a line end.
  const std::vector<Case> cases = {
      {"a.avi\n\n# a comment\n/abs/b.avi\r\nsub/c d.avi", false, {"/lists/a.avi", "/abs/b.avi", "/lists/sub/c d.avi"}},
      // Names of find -print0: '#', line ends and blanks belong to the name; empty entries are skipped.
      {"#1 x.avi\0\0line\nend.avi\0 -dash.avi\0"s, true,
       {"/lists/#1 x.avi", "/lists/line\nend.avi", "/lists/ -dash.avi"}},
      {"", false, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Read(c.text, c.null_separated), c.files) << c.text;
}

// Entries no path can be are refused at once, naming where: memory stays bounded.
TEST(WorkList, EntriesNoPathCanBeAreRefusedNamingTheLine) {
  struct Case {
    std::string text;
    bool null_separated;
    std::string error;
  };
  // The s suffix keeps the NULs inside a text; without it the string would end at the first one.
  const std::vector<Case> cases = {
      {"a.avi\n" + std::string(4096, 'x') + "\n", false, "--files-from: line 2 is longer than a path can be (4095 bytes)"},
      {"a.avi\0"s + std::string(5000, 'y'), true, "--files-from: entry 2 is longer than a path can be (4095 bytes)"},
      {"a.avi\nb\0c.avi\n"s, false, "--files-from: line 2 holds a NUL character: a list of find -print0 needs --null"},
      {std::string(5000, '\0'), true, "--files-from: 4096 empty entries in a row up to entry 4096: not a list of names"},
  };
  for (const Case& c : cases) {
    try {
      Read(c.text, c.null_separated);
      ADD_FAILURE() << "taken: " << c.error;
    } catch (const UsageError& error) {
      EXPECT_EQ(std::string(error.what()), c.error);
    }
  }
  // The limit applies to the entry as written: 4095 bytes pass although the folder put in front
  // makes the resulting name longer.
  EXPECT_EQ(Read(std::string(4095, 'z') + "\n", false).size(), 1u) << "the longest path is taken";
}

TEST(WorkList, SharesHoldEveryFileOnceInListOrder) {
  // The sizes include an empty list and lists shorter than the number of shares, where some shares
  // are empty. Seven files in three shares give m0 m3 m6, m1 m4 and m2 m5.
  for (const std::size_t size : {0u, 1u, 7u, 12u}) {
    std::vector<std::string> files;
    for (std::size_t i = 0; i < size; ++i) files.push_back("m" + std::to_string(i));
    for (const std::int32_t count : {1, 3, 5}) {
      // A multiset, because a plain set would hide a file handed to two shares.
      std::multiset<std::string> seen;
      for (std::int32_t index = 0; index < count; ++index) {
        const std::vector<std::string> share = ShareOf(files, {index, count});
        // Position p goes to share p % count, so each share is the list's every count-th file.
        for (std::size_t k = 0; k < share.size(); ++k) {
          EXPECT_EQ(share[k], files[static_cast<std::size_t>(index) + k * static_cast<std::size_t>(count)]);
        }
        seen.insert(share.begin(), share.end());
      }
      EXPECT_EQ(seen, std::multiset<std::string>(files.begin(), files.end())) << size << " files in " << count;
    }
  }
}

TEST(WorkList, ShareTextsOutsideZeroToNMinusOneAreRefused) {
  EXPECT_EQ(ParseShare("2/5").Index, 2);
  EXPECT_EQ(ParseShare("0/1").Count, 1);
  // The index counts from zero, so "3/3" is already one too far; 99999999999 does not fit in 32
  // bits.
  for (const std::string text : {"", "1", "3/3", "-1/3", "0/0", "a/3", "1/2x", " 1/2", "1/", "/2", "99999999999/2"}) {
    try {
      ParseShare(text);
      ADD_FAILURE() << "'" << text << "' was taken";
    } catch (const UsageError& error) {
      EXPECT_TRUE(std::string(error.what()).starts_with("--shard: ")) << error.what();
    }
  }
}

TEST(CataloguePage, LinksArePercentEncodedAndRelative) {
  struct Case {
    std::string target, from, url;
  };
  const std::vector<Case> cases = {
      {"/site/r/Index of a #1 50%/index.html", "/site", "r/Index%20of%20a%20%231%2050%25/index.html"},
      {"/r/Index of \"q\" 'x' été/", "/site/pages", "../../r/Index%20of%20%22q%22%20%27x%27%20%C3%A9t%C3%A9/"},
      {"/site/-dash?&.jpg", "/site", "-dash%3F%26.jpg"},
  };
  for (const Case& c : cases) EXPECT_EQ(RelativeUrl(c.target, c.from), c.url) << c.target;
}

TEST(CataloguePage, DurationsRoundToWholeSecondsPastADay) {
  // Hours are not carried into days: 90061 = 25 * 3600 + 60 + 1.
  EXPECT_EQ(DurationText(0), "0:00:00");
  EXPECT_EQ(DurationText(59.5), "0:01:00");  // half to even: 60
  EXPECT_EQ(DurationText(58.5), "0:00:58");
  EXPECT_EQ(DurationText(90061), "25:01:01");
}

}  // namespace
}  // namespace kesta
