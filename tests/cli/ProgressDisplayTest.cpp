/*
 * Feeds progress reports to a ProgressDisplay that writes into a string stream and checks what a
 * terminal would show for them. One helper splits the output into the successive versions of a
 * single redrawn line; another plays the cursor and erase codes on a small model of the screen,
 * which is needed once several lines are redrawn in place. Each file is started before it is
 * reported on, and files count from 0 in the calls but from 1 in the text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "cli/ProgressDisplay.h"
#include "core/Format.h"

namespace kesta {
namespace {

// Counts the bytes that do not continue a UTF-8 character (10xxxxxx), so the two bytes of "é"
// count once. For the names used here that equals the columns on screen.
std::int32_t CodePoints(const std::string& text) {
  return static_cast<std::int32_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The lines a terminal would show: every redraw after a carriage return, without the erase code.
std::vector<std::string> Redraws(const std::string& output) {
  std::vector<std::string> lines;
  std::string line;
  // The added carriage return closes the last line, which would otherwise never be stored.
  for (const char c : output + '\r') {
    if (c == '\r' || c == '\n') {
      const auto erase = line.find("\x1b[K");
      if (erase != std::string::npos) line.erase(erase);
      // A redraw that starts with a carriage return right after a line end leaves an empty piece
      // between them; it is no redraw.
      if (!line.empty()) lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  return lines;
}

TEST(ProgressDisplay, TheBarLineNeverWrapsTheTerminal) {
  const std::string long_name = "/films/" + std::string(120, 'x') + " été #1 100%.avi";
  // Reports run from 0 to 120 inclusive, hence 121 redraws; ending the file may add a newline but
  // no further text.
  for (const std::int32_t width : {80, 60, 40, 24}) {
    for (const std::string& name : {std::string("a.avi"), long_name}) {
      std::ostringstream out;
      ProgressDisplay display(out, ProgressDisplay::Style::Bar, 12, width);
      display.StartFile(10, name);
      for (std::int32_t done = 0; done <= 120; ++done) display.Report(10, done, 120);
      display.EndFile(10);
      const std::string output = out.str();
      const std::vector<std::string> lines = Redraws(output);
      ASSERT_EQ(lines.size(), 121u) << width;
      // One line on screen: every redraw starts with a carriage return, and one newline ends the file.
      EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << width;
      // Strictly less than the width: the last column stays free, since a terminal may wrap once
      // it is filled.
      for (const std::string& line : lines) EXPECT_LT(CodePoints(line), width) << width << ": " << line;
      EXPECT_NE(lines.back().find("[11/12] "), std::string::npos) << lines.back();
      // Where there is room, the count stays whole and the name keeps its start and its end.
      if (width >= 40) {
        EXPECT_NE(lines.back().find("100% 120/120 captures"), std::string::npos) << lines.back();
        EXPECT_EQ(lines.back().rfind(name == long_name ? "[11/12] /fi" : "[11/12] a.avi", 0), 0u) << lines.back();
        EXPECT_NE(lines.back().find(".avi "), std::string::npos) << lines.back();
      }
    }
  }
}

TEST(ProgressDisplay, NamesAreShortenedInTheMiddle) {
  // Three columns go to the dots and the rest is split, the start getting the odd one: 12 columns
  // leave 9, so 5 at the start and 4 at the end. With 2 columns there is no room for dots and the
  // text is just cut.
  const struct {
    std::string text;
    std::int32_t columns;
    std::string expected;
  } cases[] = {
      {"short.avi", 20, "short.avi"},
      {"abcdefghijklmnop.avi", 11, "abcd....avi"},
      {"abcdefghijklmnop.avi", 12, "abcde....avi"},
      {"ééééééééééé.avi", 9, "ééé...avi"},
      {"abcdef", 2, "ab"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShortenedInTheMiddle(c.text, c.columns), c.expected) << c.text << " " << c.columns;
}

// The screen a terminal shows after Output: carriage return, line feed, cursor
// up (ESC[nA), erase to the end of the line (ESC[K) and of the screen (ESC[J).
std::vector<std::string> Screen(const std::string& output) {
  std::vector<std::string> rows(1);
  std::size_t row = 0;
  std::size_t column = 0;
  for (std::size_t i = 0; i < output.size(); ++i) {
    const char c = output[i];
    if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      // Moving down adds a row only below the last one; after a cursor-up it returns to a row that
      // already has text.
      if (++row == rows.size()) rows.emplace_back();
      column = 0;
    } else if (c == '\x1b') {
      std::size_t end = output.find_first_of("AKJ", i);
      // The digits between "[" and the final letter: "2" for ESC[2A, empty for ESC[K. An empty
      // count moves up by one row.
      const std::string count = output.substr(i + 2, end - i - 2);
      if (output[end] == 'A') row -= count.empty() ? 1 : std::stoul(count);
      // The limit matters when the cursor stands past the end of the text, where erase would
      // throw.
      if (output[end] == 'K' || output[end] == 'J') rows[row].erase(std::min(column, rows[row].size()));
      if (output[end] == 'J') rows.resize(row + 1);
      i = end;
    } else {
      // Writing past the end fills the gap with spaces; otherwise the character replaces the one
      // at the cursor. Each byte takes a column, so this model suits ASCII text only.
      if (rows[row].size() <= column) rows[row].resize(column + 1, ' ');
      rows[row][column++] = c;
    }
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

// Several movies at once: a line each that redraws in place, the finished ones
// staying above, text written between them above the live lines; a narrow
// terminal gets one combined line.
TEST(ProgressDisplay, EveryRunningFileHasItsLineOrTheyShareOne) {
  for (const std::int32_t width : {100, 40}) {
    SCOPED_TRACE(width);
    std::ostringstream out;
    ProgressDisplay display(out, ProgressDisplay::Style::Bar, 3, width);
    display.StartFile(0, "a.avi");
    display.StartFile(1, "b.avi");
    display.Report(0, 1, 10);
    display.Report(1, 2, 10);
    display.Report(0, 5, 10);
    display.Write(out, "a note\n");
    display.Report(1, 3, 10);
    std::vector<std::string> screen = Screen(out.str());
    // The note plus two live lines at width 100, or plus one combined line at width 40.
    ASSERT_EQ(screen.size(), width == 100 ? 3u : 2u) << out.str();
    EXPECT_EQ(screen[0], "a note");
    if (width == 100) {
      EXPECT_EQ(screen[1].rfind("[1/3] a.avi [", 0), 0u) << screen[1];
      EXPECT_NE(screen[1].find(" 50% 5/10 captures"), std::string::npos) << screen[1];
      EXPECT_EQ(screen[2].rfind("[2/3] b.avi [", 0), 0u) << screen[2];
      EXPECT_NE(screen[2].find(" 30% 3/10 captures"), std::string::npos) << screen[2];
    } else {
      EXPECT_EQ(screen[1], "[1/3] 50%  [2/3] 30%");
    }
    // The second file is still running when the first ends and the third starts. It gets no
    // further report, so its finished line must keep 30%, and at both widths the note and three
    // finished lines remain.
    display.EndFile(0);
    display.StartFile(2, "c.avi");
    display.Report(2, 10, 10);
    display.EndFile(1);
    display.EndFile(2);
    screen = Screen(out.str());
    ASSERT_EQ(screen.size(), 4u) << out.str();
    for (std::int32_t row = 1; row <= 3; ++row) {
      EXPECT_EQ(screen[row].rfind(FormatText("[%d/3] ", {row}), 0), 0u) << screen[row];
      EXPECT_LT(CodePoints(screen[row]), width);
    }
    EXPECT_NE(screen[1].find(" 50% 5/10"), std::string::npos) << screen[1];
    EXPECT_NE(screen[2].find(" 30% 3/10"), std::string::npos) << screen[2];
    EXPECT_NE(screen[3].find("100% 10/10"), std::string::npos) << screen[3];
  }
}

// A total of one gives the singular "capture", while the rate keeps its plural. The line for 0
// done ends right after the count, with no rate yet.
TEST(ProgressDisplay, WordsForOneCaptureAndARate) {
  std::ostringstream out;
  ProgressDisplay display(out, ProgressDisplay::Style::Lines, 1);
  display.StartFile(0, "m.avi");
  display.Report(0, 0, 1);
  display.Report(0, 1, 1);
  EXPECT_NE(out.str().find("[1/1] m.avi:   0% 0/1 capture\n"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("100% 1/1 capture, "), std::string::npos) << out.str();
  EXPECT_NE(out.str().find(" captures/s, "), std::string::npos) << out.str();
}

}  // namespace
}  // namespace kesta
