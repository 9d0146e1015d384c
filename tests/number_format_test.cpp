// The free and picture number formats and the parse of typed numbers.
#include "console/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace foucault {
namespace {

// A finite number is preceded by a blank or its minus and followed by a blank. No zero stands
// before the point, trailing zeros are dropped, and at most seven significant digits are shown.
TEST(FormatFree, Examples) {
  struct Case {
    float value;
    const char* expected;
  };
  // Expected digits follow the stored float, not the literal: the largest float is about
  // 3.40282347E+38, so it ends in 823 although the literal's next digit is 5. Among small values,
  // 1e-7 stays a plain decimal while 1.5e-8 takes an exponent.
  const Case cases[] = {
      {200.0f, " 200 "},
      {6.15f, " 6.15 "},
      {-1.0f, "-1 "},
      {0.0f, " 0 "},
      {-0.0f, " 0 "},
      {1000.0f, " 1000 "},
      {0.4f, " .4 "},
      {-1.2f, "-1.2 "},
      {0.5f, " .5 "},
      {-0.25f, "-.25 "},
      {1e7f, " 1E+07 "},
      {-1.5e7f, "-1.5E+07 "},
      {9999999.0f, " 9999999 "},
      {123456.7f, " 123456.7 "},  // stored 123456.703125
      {99999.97f, " 99999.97 "},  // stored 99999.96875
      {1.0f / 3.0f, " .3333333 "},
      {2400.0f, " 2400 "},
      {1785.714f, " 1785.714 "},
      {0.001f, " .001 "},
      {1e-7f, " .0000001 "},
      {1.5e-8f, " 1.5E-08 "},
      {3.4028235e38f, " 3.402823E+38 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(format_free(c.value), c.expected);
  }
}

TEST(FormatFree, SevenDigitsRoundedFromTheStoredValue) {
  // 9999999.5 is not a float; 1e7 - 1 stays exact, the next float up is 1E+07.
  EXPECT_EQ(format_free(std::nextafter(1e7f, 0.0f)), " 9999999 ");
  // 0.1f is stored as 0.100000001490116...: seven digits give .1.
  EXPECT_EQ(format_free(0.1f), " .1 ");
  // 16777215 has eight digits: rounded to 1.677722E+07.
  EXPECT_EQ(format_free(16777215.0f), " 1.677722E+07 ");
}

// Rounding halves to even would give 200.0312 and 1000002 for the exact ties 200.03125 and
// 1000002.5, so a conversion that rounds that way fails here.
TEST(FormatFree, ExactHalvesAtTheSeventhDigitGoUp) {
  struct Case {
    float value;
    const char* expected;
  };
  const Case cases[] = {
      {200.03125f, " 200.0313 "},   // exactly 200.03125
      {-200.03125f, "-200.0313 "},  // the magnitude goes up
      {1000000.5f, " 1000001 "},    // exactly 1000000.5
      {1000002.5f, " 1000003 "},    // an even seventh digit goes up too
      {8388606.5f, " 8388607 "},     {0.00048828125f, " .0004882813 "},  // 2^-11, exactly
      {9999999.5e-7f, " .9999999 "},  // stored just below the half
      {1.00000025f, " 1 "},           // stored 1.00000023841857910156: below the half
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(format_free(c.value), c.expected);
  }
}

TEST(FormatFree, BareDropsBothBlanksButKeepsTheMinus) {
  EXPECT_EQ(format_free(44.0f, SignBlank::bare), "44");
  EXPECT_EQ(format_free(0.0f, SignBlank::bare), "0");
  EXPECT_EQ(format_free(-2.5f, SignBlank::bare), "-2.5");
}

// The minus follows the percent sign instead of taking the leading blank's place, so negative
// infinity keeps both blanks unless bare is asked for.
TEST(FormatFree, ValuesThatAreNotFinite) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(format_free(inf), " %INF ");
  EXPECT_EQ(format_free(-inf), " %-INF ");
  EXPECT_EQ(format_free(nan), " %NAN ");
  EXPECT_EQ(format_free(-inf, SignBlank::bare), "%-INF");
}

// The number is right-aligned in the field, and a minus uses up one of its places: three places
// hold 999 or -99, but not -100. A number too wide is printed whole after a percent sign, pushing
// the text behind it along.
TEST(FormatPicture, Examples) {
  struct Case {
    const char* picture;
    float value;
    const char* expected;
  };
  // The sign comes from the value before rounding, so -0.3 gives -0. The zero before the point
  // needs a place of its own, so .## prints .50. One literal is split after \x82 because the f
  // that follows is a hexadecimal digit and would be taken into the escape.
  const Case cases[] = {
      {"###.###", 1.5f, "  1.500"},
      {"###.###", -0.25f, " -0.250"},
      {"###.###", 0.25f, "  0.250"},
      {"##", 3.0f, " 3"},
      {"###", -0.5f, " -1"},  // half away from zero
      {"###", 0.5f, "  1"},
      {"###", 2.5f, "  3"},
      {"###", -0.3f, " -0"},  // still negative
      {"###", -0.0f, "  0"},  // a negative zero is not
      {"###", 0.0f, "  0"},
      {"###", 44.0f, " 44"},
      {"###", 999.0f, "999"},
      {"###", -99.0f, "-99"},
      {"###.###", 0.0005f, "  0.001"},  // stored 0.000500000024
      {"###.###", 0.0625f, "  0.063"},  // exact tie, away from zero
      {"###.###", -0.0625f, " -0.063"},
      {"###.###", 999.9996f, "%1000.000"},  // rounding carries into the overflow
      {"###.###", 1000.0f, "%1000.000"},
      {"###.###", -100.0f, "%-100.000"},
      {"###.###", 99999.97f, "%99999.969"},
      {"###", 1234.0f, "%1234"},
      {"##", -10.0f, "%-10"},
      {" Diam\x82tre du miroir ......... #####", 200.0f, " Diam\x82tre du miroir .........   200"},
      {" Coefficient de d\x82"
       "formation .   ###",
       -1.0f,
       " Coefficient de d\x82"
       "formation .    -1"},
      {" Zone ##:", 7.0f, " Zone  7:"},
      {"no field", 5.0f, "no field"},
      {"##.", 3.0f, " 3."},
      {".##", 0.5f, ".50"},
      {".##", 1.5f, "%1.50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    SCOPED_TRACE(c.value);
    EXPECT_EQ(format_picture(c.picture, c.value), c.expected);
  }
}

TEST(FormatPicture, ValuesThatAreNotFinite) {
  const float inf = std::numeric_limits<float>::infinity();
  // Four characters right-aligned in the seven places of the field leave three blanks; the minus
  // in the next case leaves two.
  EXPECT_EQ(format_picture("###.###", inf), "   %INF");
  EXPECT_EQ(format_picture("###.###", -inf), "  %-INF");
  // The text is wider than the two places, so it is printed whole with no second percent sign, and
  // the words around the field stay.
  EXPECT_EQ(format_picture("x ## y", std::nanf("")), "x %NAN y");
}

TEST(ParseNumberLine, Numbers) {
  struct Case {
    const char* line;
    float expected;
  };
  // An empty or blank line counts as zero, and D marks an exponent as E does. Magnitudes too small
  // give zero, even 1E-39, which a subnormal float could hold.
  const Case cases[] = {
      {"", 0.0f},          {"   ", 0.0f},     {"200", 200.0f},  {"  1200  ", 1200.0f},
      {"-1", -1.0f},       {"+2.5", 2.5f},    {".5", 0.5f},     {"5.", 5.0f},
      {"-.25", -0.25f},    {"1E3", 1000.0f},  {"1e3", 1000.0f}, {"2D-2", 0.02f},
      {"2d+2", 200.0f},    {"1.5E+1", 15.0f}, {"007", 7.0f},    {"1785.714", 1785.714f},
      {"3.4E38", 3.4e38f}, {"1E-50", 0.0f},   {"-1E-50", 0.0f}, {"1E-39", 0.0f},
      {"\t7\t", 7.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::optional<float> parsed = parse_number_line(c.line);
    // Stops the test before an empty optional is dereferenced.
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(*parsed, c.expected);
  }
  // The value is the float nearest to the typed decimal.
  EXPECT_EQ(*parse_number_line("0.1"), 0.1f);
  // Checked through the sign bit because negative and positive zero compare equal in the table
  // above.
  EXPECT_FALSE(std::signbit(*parse_number_line("-1E-50")));
}

TEST(ParseNumberLine, NotOneNumber) {
  // Blanks are allowed around a number but not inside it. Too large a magnitude is refused, unlike
  // one too small: 1e39 exceeds the largest float, about 3.4E38. The forms 0x10, inf and nan,
  // which strtod accepts, are refused as well.
  const char* const cases[] = {
      "abc",   "1,2",   "1 2", "12a",  "1E",    "1e+",   "E5",   ".", "-",   "+",   "--1",  "1..2",
      "1.2.3", "1E5.5", "- 1", "1e39", "-1E39", "1D400", "0x10", "é", "inf", "nan", "1E 5",
  };
  for (const char* line : cases) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(parse_number_line(line).has_value());
  }
}

}  // namespace
}  // namespace foucault
