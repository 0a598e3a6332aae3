/*
 * Checks rounding, the filling in of format texts and the reading of whole numbers. FormatText
 * takes its decimal separator from shared state that SetDecimalSeparator changes, so the fixture
 * sets it to a point before and after each of its tests. The ConvertTest cases read integers only
 * and need no fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "core/Convert.h"
#include "core/Error.h"
#include "core/Format.h"
#include "core/Rounding.h"

namespace kesta {
namespace {

class FormatTest : public ::testing::Test {
protected:
  void SetUp() override { SetDecimalSeparator('.'); }
  void TearDown() override { SetDecimalSeparator('.'); }
};

// A half goes to its even neighbour: 2.5 gives 2, but 3.5 gives 4. Values too large for 64 bits
// stop at the nearest limit, and NaN gives 0.
TEST_F(FormatTest, RoundsHalvesToEven) {
  const struct { double value; std::int64_t expected; } cases[] = {
      {2.5, 2}, {3.5, 4}, {1.5, 2}, {0.5, 0}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2},
      {2.4999, 2}, {2.5001, 3}, {11.28, 11}, {51.27, 51}, {0.0, 0}, {-0.4, 0}, {1e12 + 0.5, 1000000000000},
  };
  for (const auto& c : cases) EXPECT_EQ(Round(c.value), c.expected) << c.value;
  EXPECT_EQ(Round(1e300), INT64_MAX);
  EXPECT_EQ(Round(-1e300), INT64_MIN);
  EXPECT_EQ(Round(std::nan("")), 0);
}

// Unlike printf, %f without a precision writes two decimals and %x writes capitals. Integers
// beyond 32 bits must come out whole.
TEST_F(FormatTest, FormatsTheSystemsFormatTexts) {
  EXPECT_EQ(FormatText("%d Bytes", {std::int64_t{5000000000}}), "5000000000 Bytes");
  EXPECT_EQ(FormatText("%f KB", {1.5}), "1.50 KB");
  EXPECT_EQ(FormatText("%2.2f", {3.14159}), "3.14");
  EXPECT_EQ(FormatText("%6.1f|", {3.14159}), "   3.1|");
  EXPECT_EQ(FormatText("%3s", {"7"}), "  7");
  EXPECT_EQ(FormatText("%x", {255}), "FF");
  EXPECT_EQ(FormatText("%s ($%x).", {"Boom", 0x80040265}), "Boom ($80040265).");
  EXPECT_EQ(FormatText("%5d|%-4d|", {42, 7}), "   42|7   |");
  EXPECT_EQ(FormatText("100%%", {}), "100%");
}

// The separator affects decimals only; 1500 gets no grouping mark.
TEST_F(FormatTest, UsesTheUsersDecimalSeparator) {
  SetDecimalSeparator(',');
  EXPECT_EQ(FormatText("%f MB", {1.5}), "1,50 MB");
  EXPECT_EQ(FormatText("%d", {1500}), "1500");
}

// The argument's type must match its placeholder, and a placeholder left without an argument
// throws as well.
TEST_F(FormatTest, RefusesMismatchedArguments) {
  EXPECT_THROW(FormatText("%d", {1.5}), Error);
  EXPECT_THROW(FormatText("%d %d", {1}), Error);
  EXPECT_THROW(FormatText("%s", {3}), Error);
}

TEST(ConvertTest, ReadsWholeDecimalNumbers) {
  EXPECT_EQ(StrToInt("0"), 0);
  EXPECT_EQ(StrToInt("-17"), -17);
  EXPECT_EQ(StrToInt("+5000"), 5000);
  EXPECT_EQ(StrToInt("2147483647"), 2147483647);
  EXPECT_EQ(StrToInt64("9000000000"), 9000000000);
}

// Blanks around the number, hexadecimal forms and lone signs are refused, as is 2147483648, one
// above the 32-bit maximum.
TEST(ConvertTest, RefusesEverythingElseWithTheSystemsMessage) {
  for (const char* text : {"", " 5", "5 ", "1.5", "abc", "0x10", "$FF", "-", "+", "+-1", "2147483648", "12a"}) {
    try {
      StrToInt(text);
      ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const Error& error) {
      EXPECT_EQ(std::string(error.what()), "'" + std::string(text) + "' is not a valid integer value");
    }
  }
}

}  // namespace
}  // namespace kesta
