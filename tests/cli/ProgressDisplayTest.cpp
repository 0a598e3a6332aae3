#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "cli/ProgressDisplay.h"

namespace kesta {
namespace {

std::int32_t CodePoints(const std::string& text) {
  return static_cast<std::int32_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The lines a terminal would show: every redraw after a carriage return, without the erase code.
std::vector<std::string> Redraws(const std::string& output) {
  std::vector<std::string> lines;
  std::string line;
  for (const char c : output + '\r') {
    if (c == '\r' || c == '\n') {
      const auto erase = line.find("\x1b[K");
      if (erase != std::string::npos) line.erase(erase);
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
  for (const std::int32_t width : {80, 60, 40, 24}) {
    for (const std::string& name : {std::string("a.avi"), long_name}) {
      std::ostringstream out;
      ProgressDisplay display(out, ProgressDisplay::Style::Bar, 12, width);
      display.StartFile(10, name);
      for (std::int32_t done = 0; done <= 120; ++done) display.Report(done, 120);
      display.EndFile();
      const std::string output = out.str();
      const std::vector<std::string> lines = Redraws(output);
      ASSERT_EQ(lines.size(), 121u) << width;
      // One line on screen: every redraw starts with a carriage return, and one newline ends the file.
      EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << width;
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

TEST(ProgressDisplay, WordsForOneCaptureAndARate) {
  std::ostringstream out;
  ProgressDisplay display(out, ProgressDisplay::Style::Lines, 1);
  display.StartFile(0, "m.avi");
  display.Report(0, 1);
  display.Report(1, 1);
  EXPECT_NE(out.str().find("[1/1] m.avi:   0% 0/1 capture\n"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("100% 1/1 capture, "), std::string::npos) << out.str();
  EXPECT_NE(out.str().find(" captures/s, "), std::string::npos) << out.str();
}

}  // namespace
}  // namespace kesta
